# For the page's benchmarks: the site `make web` built, in $web_build (GQ_WEB_BUILD, else build-web beside
# the sources); with none built there the benchmark says so and ends with 0, as a figure it cannot take.
# Source it with $here set to bench/.
# shellcheck shell=bash disable=SC2154 # here comes from the benchmark
web_build=${GQ_WEB_BUILD:-$here/../build-web}
if [ ! -f "$web_build/site/index.html" ]; then
  echo "no page built in $web_build: make web"
  exit 0
fi

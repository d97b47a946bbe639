# What CMake's --graphviz draws of the build for docs/layers.svg: the program's libraries and the
# outside libraries they link, without the build's helpers and the system paths behind the imports.
set(GRAPHVIZ_GRAPH_NAME "Glimmerquake")
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS "^glimmerquake_(pictures|icons|documents)$;^/;^ZLIB::ZLIB$;^Threads::Threads$")

// The hall's requests in a build without the hall's client (GQ_HALL_CLIENT off, no cpp-httplib): the options
// are read as always and say that this build cannot send.
#include "app/hall_client.h"

#include "app/standard_error.h"
#include "replays/program_name.h"

namespace {

int absent() {
    writeErrorLine(programLine("this build has no hall client (it was built with GQ_HALL_CLIENT off)"));
    return hallUnavailableExitCode;
}

} // namespace

int submitToHall(const std::string&, const HallAddress&) { return absent(); }
int deleteFromHall(const std::string&, const HallAddress&) { return absent(); }

// Text from outside (a request's path, an address, an option's value) as the hall writes it to its log and
// its terminal: through the game's code page, so no byte of it is a control a terminal obeys.
#pragma once

#include <string>
#include <string_view>

std::string terminalText(std::string_view outside);

// The program's lines on standard error. A line may quote what the player or the environment handed the
// game (an option, a folder, a display's name); none of it may steer the terminal that shows the line.
#pragma once

#include <string>
#include <string_view>

// The text as it can be shown safely: UTF-8 characters and printable ASCII as they are; every control
// character (C0, DEL, C1) and every byte outside a well-formed UTF-8 character as \xHH.
std::string printableText(std::string_view text);

// Writes one line of the program to standard error, shown as printableText shows it, with its line end.
// Every line the program writes to standard error goes through here.
void writeErrorLine(std::string_view line);

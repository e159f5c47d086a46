#pragma once
// The subcommands of vorelin-cli. Each takes its arguments (without the subcommand name),
// prints to out and err, and returns the exit status.
#include <ostream>
#include <string>
#include <vector>

namespace vorelin::cli {

int RunInfo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunCkfInfo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace vorelin::cli

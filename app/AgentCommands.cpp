// `trovanix agent`: the game served one JSON request a line (see app/agent/AgentSession.h).

#include <iostream>

#include "Commands.h"
#include "agent/AgentSession.h"

namespace trovanix::app {

// Registers the `agent` subcommand on the program's parser, with a callback that hands the
// standard streams to runAgent and stores the outcome in `status`.
void addAgentCommands(CLI::App& program, AppContext& context, int& status) {
    CLI::App* agent = program.add_subcommand(
        "agent",
        "Serve the game to a script: one JSON request a line on standard input, one JSON answer a line on standard "
        "output, logs on standard error. Requests: boot, play (level, difficulty, seed, max_seconds, reward), step "
        "(frames, controls or driver \"bot\"), bot_action, snapshot, restore (snapshot), press (widget), widgets, observe, "
        "quit; any may carry an \"id\" the answer echoes; lines longer than 65536 bytes are refused (docs/agent.md). Every reset starts from the profile "
        "of --data-dir and the cloud slots of --cloud-dir (copied, never changed) or from fresh ones. Pictures of the camera's view (\"image\" on step "
        "and observe) are drawn by 'trovanix-desktop agent', which serves the same requests.");
    // Runs only when `agent` was given, at the end of parsing, so the global options in `context`
    // are already filled in. Both captures are references: `context` and `status` must outlive the
    // parse.
    agent->callback([&context, &status] { status = guarded([&] { return runAgent(context, std::cin, std::cout); }); });
}

}  // namespace trovanix::app

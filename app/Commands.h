#pragma once
// The program's commands. Each command file adds its subcommand to the program; a command's
// callback stores its exit status in `status` and throws UsageError for bad input.

#include <CLI/CLI.hpp>

#include "AppContext.h"

namespace trovanix::app {

void addCommands(CLI::App& program, AppContext& context, int& status);

// `save show`, `save check` and `profile` (SaveCommands.cpp).
void addSaveCommands(CLI::App& program, AppContext& context, int& status);
// trovanix cloud status|sync|upload|download (CloudCommands.cpp).
void addCloudCommands(CLI::App& program, AppContext& context, int& status);

// trovanix play [LEVEL] (PlayCommands.cpp).
void addPlayCommands(CLI::App& program, AppContext& context, int& status);

// trovanix levels check [IDS...] (LevelCommands.cpp).
void addLevelCommands(CLI::App& program, AppContext& context, int& status);
// trovanix levels: the listing (LevelList.cpp), on the command addLevelCommands made.
void addLevelList(CLI::App& program, AppContext& context, int& status);
// trovanix agent (AgentCommands.cpp).
void addAgentCommands(CLI::App& program, AppContext& context, int& status);
// `ui check`: the layout of every screen, popup and panel a player reaches.
void addUiCommands(CLI::App& program, AppContext& context, int& status);

// A level as a level id or a level scene name, checked against the content folder: its scene
// and its id. Throws UsageError naming what is wrong.
void resolveLevel(const std::string& text, const std::filesystem::path& content, std::string& scene, int& id);

// No command: boots the start scene and reaches the main menu.
int runBoot(AppContext& context);

// Runs a command body, turning errors into one line on standard error and an exit status.
int guarded(const std::function<int()>& body);

}  // namespace trovanix::app

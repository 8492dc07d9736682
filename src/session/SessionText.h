#pragma once
// The level's screen texts (banners it asks the session to show) from the interface's
// localisation table.

namespace trovanix {

class Engine;

// Registers the localisation table as the level's text source, unless one is registered.
void ProvideInterfaceTextsToLevel(Engine& engine);

}  // namespace trovanix

// The window program writes its data folder as the headless one does: its engine holds the
// folder's writer's lock while it runs, and a second program on the folder gives up naming it.

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "desktop_rig.h"
#include "platform/scene/Engine.h"
#include "platform/storage/FolderLock.h"

namespace trovanix::testing {

TEST(DesktopDataFolder, TheRunningProgramHoldsTheFolderAndASecondOneGivesUp) {
    DesktopRig rig("");
    const std::filesystem::path data = rig.engine().options().dataDir;
    EXPECT_NE(rig.engine().services().get<FolderLock>(), nullptr);
    EXPECT_THROW(FolderLock::acquire(data, std::chrono::milliseconds(0)), FolderBusyError);

    app::AppContext second;
    second.options.dataDir = data.string();
    second.options.lockWaitSeconds = 0;
    try {
        desktop::DesktopApp other(second, desktop::DesktopOptions{});
        FAIL() << "a second program on the folder";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "data folder '" + data.string() + "' is in use by another trovanix process (waited 0 s)");
    }
    rig.frames(2);  // the first goes on
}

}  // namespace trovanix::testing

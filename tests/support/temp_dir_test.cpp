#include <gtest/gtest.h>

#include <fstream>

#include "support/TestEngine.h"

using trovanix::testing::TempDir;

// What a data folder's owner writes beside it (the legacy save, the cloud slots) goes with the
// folder: a later test given a folder of the same name would otherwise load that old save.
TEST(TempDir, WhatIsWrittenBesideTheFolderGoesWithItAndNoNameComesTwice) {
    std::filesystem::path legacy, cloud, first;
    {
        TempDir dir;
        first = dir.path();
        legacy = dir.path().string() + ".dat";
        cloud = dir.path().string() + "-cloud";
        std::ofstream(legacy) << "old save";
        std::filesystem::create_directory(cloud);
        TempDir other;
        EXPECT_NE(other.path(), dir.path());
    }
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_FALSE(std::filesystem::exists(legacy));
    EXPECT_FALSE(std::filesystem::exists(cloud));
}

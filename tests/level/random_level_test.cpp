// Random delivery levels: the scene "Random_1" built from its prepared positions by the seeded
// random source before the level manager starts, and the cap when a level asks for more objects
// than it has positions.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "level/LevelManager.h"
#include "level/Pallet.h"
#include "level/RandomLevelCreator.h"
#include "level/level_rig.h"
#include "platform/physics/ScriptedPhysics.h"

using namespace trovanix;
using namespace trovanix::testing;

namespace {

// Brings up an engine with the given seed, loads the random scene and runs one step, so that a
// finished level can be examined. Each instance owns its engine, which lets several levels be
// built and compared in one test.
struct RandomLevel {
    TestEngine e;
    explicit RandomLevel(std::uint64_t seed) : e(options(seed)) {
        // The physics and the interface builder are put in place before the scene is loaded, so
        // both are there when the level wakes.
        e->setPhysics(std::make_unique<ScriptedPhysicsWorld>());
        // A recording session stands under the interface's scene name, so the level runs without
        // the real interface.
        e->registerSceneBuilder("Ingame_UI", [](Scene& s) { s.CreateObject("UI Root").AddComponent<RecordingSession>(); });
        e->LoadScene("Random_1");
        e->Advance(0.01, 0.01);
    }
    // Static because it runs in the initialiser list, before the engine exists: the seed has to be
    // in the options the engine is built with.
    static EngineOptions options(std::uint64_t seed) {
        EngineOptions o;
        o.seed = seed;
        return o;
    }
    RandomLevelCreator& creator() { return *e->Find("RandomLevelCreator")->GetComponent<RandomLevelCreator>(); }
    LevelManager& manager() { return *e->Find("LevelManager")->GetComponent<LevelManager>(); }
    // Everything the draw decided, as one comparable list.
    std::vector<int> layout() {
        RandomLevelCreator& c = creator();
        // The -1 closes each group and cannot be mistaken for an index. Without it {1, 2}, {3} and
        // {1}, {2, 3} would both read 1 2 3; with it they read 1 2 -1 3 -1 and 1 -1 2 3 -1. The
        // light's angle is cut to a whole number.
        std::vector<int> all{static_cast<int>(c.lightYaw()), -1};
        for (const auto* v : {&c.placedPalletPositions(), &c.placedDeliveryPoints(), &c.placedCones(),
                              &c.placedObstacles(), &c.placedLetters(), &c.placedSpecialObjects()}) {
            all.insert(all.end(), v->begin(), v->end());
            all.push_back(-1);
        }
        return all;
    }
};

// A set drops repeats, so the sizes differ when an index was drawn twice: {4, 7, 4} gives 2
// against 3. An empty list counts as distinct.
bool distinct(const std::vector<int>& v) { return std::set<int>(v.begin(), v.end()).size() == v.size(); }

}  // namespace

TEST(RandomLevel, PalletIBelongsWithItsMarkerAndDeliveryPointAndEverythingIsDistinct) {
    for (std::uint64_t seed : {1u, 2u, 3u, 7u, 42u}) {
        RandomLevel level(seed);
        RandomLevelCreator& c = level.creator();
        LevelManager& lm = level.manager();
        const auto& spawns = c.placedPalletPositions();
        const auto& points = c.placedDeliveryPoints();
        ASSERT_GE(spawns.size(), 2u) << "seed " << seed;
        ASSERT_LE(spawns.size(), 3u) << "seed " << seed;
        EXPECT_TRUE(distinct(spawns) && distinct(points) && distinct(c.placedCones()) && distinct(c.placedObstacles()) &&
                    distinct(c.placedLetters()) && distinct(c.placedSpecialObjects()))
            << "seed " << seed;
        // These sizes are hard stops because the loop below indexes all three lists by the number
        // of spawns.
        ASSERT_EQ(lm._pallets.size(), spawns.size()) << "the level manager started on the placed pallets";
        ASSERT_EQ(lm._palletsPickupLocations.size(), spawns.size());
        ASSERT_EQ(lm._palletsDeliveryLocations.size(), spawns.size());
        // Here i is the order of the draw and p the prepared position drawn. If the spawns were
        // {3, 0}, pallet 0 would stand at position 3 and carry marker 3, while its delivery point
        // would come from the separate draw, points[0].
        for (std::size_t i = 0; i < spawns.size(); ++i) {
            const auto p = static_cast<std::size_t>(spawns[i]);
            EXPECT_EQ(lm._palletsDeliveryLocations[i], c._PalletsDeliveryObjects[static_cast<std::size_t>(points[i])]);
            EXPECT_TRUE(lm._palletsDeliveryLocations[i]->activeSelf());
            // The level manager hung marker i on pallet i, which stands where spawn position p was.
            GameObject* marker = lm._palletsPickupLocations[i];
            EXPECT_EQ(marker, c._PalletsPickupObjects[p]);
            EXPECT_TRUE(marker->activeInHierarchy());
            // The marker hangs two levels below the pallet, under one of its children, so the
            // pallet is the parent's parent.
            EXPECT_EQ(marker->parent()->parent(), &lm._pallets[i]->gameObject());
            const Vector3 at = lm._pallets[i]->transform().position();
            const Vector3 spawn = c.PalletsSpawnPositions[p]->transform().position();
            // Just x and z are compared; the pallet's height may differ from that of the prepared
            // position.
            EXPECT_NEAR(at.x, spawn.x, 1e-4f);
            EXPECT_NEAR(at.z, spawn.z, 1e-4f);
        }
        // Unused delivery points stay hidden; the letters are shown at their positions.
        int shownPoints = 0;
        // Each visible point adds one. The drawn points were already found visible above, so an
        // equal total means that the rest are hidden.
        for (GameObject* d : c._PalletsDeliveryObjects) shownPoints += d->activeSelf();
        EXPECT_EQ(shownPoints, static_cast<int>(spawns.size()));
        ASSERT_EQ(c.placedLetters().size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_TRUE(c.LettersObjects[i]->activeSelf());
            // The letters keep their own order and the draw picks the places: letter i stands at
            // the position whose index is entry i of the drawn list.
            const Vector3 at = c.LettersPositions[static_cast<std::size_t>(c.placedLetters()[i])]->transform().position();
            EXPECT_NEAR(c.LettersObjects[i]->transform().position().x, at.x, 1e-4f);
        }
        // An error logged while building fails the test; warnings are let through.
        for (const LogEntry& entry : level.e.logSink->entries()) EXPECT_NE(entry.level, LogLevel::Error) << entry.text;
    }
}

TEST(RandomLevel, TheSameSeedBuildsTheSameLevelAndSeedsDiffer) {
    // The two levels come from separate engines, so equal layouts mean that the draw depends on
    // the seed and not on anything left from an earlier run.
    EXPECT_EQ(RandomLevel(5).layout(), RandomLevel(5).layout());
    std::set<std::vector<int>> layouts;
    // Equal layouts fall together in the set, so its size is the number of different levels. The
    // limit of 9 tolerates one coincidence among the ten.
    for (std::uint64_t seed = 1; seed <= 10; ++seed) layouts.insert(RandomLevel(seed).layout());
    EXPECT_GE(layouts.size(), 9u) << "ten seeds, nearly ten levels";
}

TEST(RandomLevel, AskingForMoreThanThePositionsPlacesAllOfThemAndSaysSo) {
    TestEngine e;
    Scene& s = e->CreateScene("Cap");
    GameObject& lmObject = s.CreateObject("LevelManager");
    // The level manager stays inactive throughout, so what its lists hold at the end was put there
    // by the creator.
    lmObject.SetActive(false);
    auto& lm = lmObject.AddComponent<LevelManager>();
    GameObject& folder = s.CreateObject("Pallets");
    GameObject& holder = s.CreateObject("Creator");
    // The creator is added to an inactive object so that it does not wake before its positions,
    // objects and limits are filled in below.
    holder.SetActive(false);
    auto& c = holder.AddComponent<RandomLevelCreator>();
    c._lm = &lm;
    c._PalletsFolder = &folder;
    // Makes one prepared position with hidden variants as its children, named like "Cone0v0". The
    // scene owns the object; the creator's lists just hold the pointer.
    auto variantsAt = [&](const std::string& name, int variants) {
        GameObject& p = s.CreateObject(name);
        for (int v = 0; v < variants; ++v) s.CreateObject(name + "v" + std::to_string(v), &p).SetActive(false);
        return &p;
    };
    for (int i = 0; i < 2; ++i) {
        c.PalletsSpawnPositions.push_back(variantsAt("Spawn" + std::to_string(i), 2));
        GameObject& m = s.CreateObject("Marker" + std::to_string(i));
        m.SetActive(false);
        c._PalletsPickupObjects.push_back(&m);
    }
    // Three delivery points against two spawn positions, so it is the spawn positions that limit
    // the pallets.
    for (int i = 0; i < 3; ++i) {
        GameObject& d = s.CreateObject("Point" + std::to_string(i));
        d.SetActive(false);
        c._PalletsDeliveryObjects.push_back(&d);
    }
    for (int i = 0; i < 3; ++i) c.ConeSpawnPositions.push_back(variantsAt("Cone" + std::to_string(i), 1));
    // One place with three variants. The variants are alternatives for the same place, so just one
    // obstacle can be put down however many are asked for.
    c.PotykaczSpawnPositions.push_back(variantsAt("Obstacle", 3));
    c.SpecialObjectsSpawnPositions.push_back(&s.CreateObject("Special"));
    c.SpecialObjectsSpawnPositions.back()->SetActive(false);
    for (const char* l : {"F", "O", "R", "K"}) c.LettersObjects.push_back(&s.CreateObject(l));
    c.LettersPositions.push_back(&s.CreateObject("OnlyLetterPlace"));
    // Equal minimum and maximum take the chance out of the amounts. Each is above what exists: 5
    // pallets for 2 positions, 10 cones for 3, 4 obstacles for 1 and 2 special objects for 1.
    c._MinPalletsToSpawn = c._MaxPalletsToSpawn = 5;
    c._MinConesToSpawn = c._MaxConesToSpawn = 10;
    c._MinPotykaczToSpawn = c._MaxPotykaczToSpawn = 4;
    c._MinSpecialObjectsToSpawn = c._MaxSpecialObjectsToSpawn = 2;

    holder.SetActive(true);  // wakes the creator
    EXPECT_EQ(c.placedPalletPositions().size(), 2u) << "two spawn positions with markers";
    EXPECT_EQ(c.placedCones().size(), 3u);
    EXPECT_EQ(c.placedObstacles().size(), 1u);
    EXPECT_EQ(c.placedSpecialObjects().size(), 1u);
    EXPECT_EQ(c.placedLetters().size(), 1u);
    EXPECT_EQ(lm._palletsPickupLocations.size(), 2u);
    // The placed pallets have been moved under the folder, which was empty before.
    EXPECT_EQ(folder.children().size(), 2u);
    int hiddenLetters = 0;
    // Four letters share a single place, so one is put there and the other three must be hidden.
    for (GameObject* l : c.LettersObjects) hiddenLetters += !l->activeSelf();
    EXPECT_EQ(hiddenLetters, 3);
    int capped = 0;
    // Matches a fixed part of the warning's text, so rewording that message breaks the count. The
    // letters are short of places too, but the total of four leaves no room for a warning about
    // them.
    for (const LogEntry& entry : e.logSink->entries())
        if (entry.level == LogLevel::Warning && entry.text.find("asked for, only") != std::string::npos) ++capped;
    EXPECT_EQ(capped, 4) << "pallets, cones, obstacles and special objects";
}

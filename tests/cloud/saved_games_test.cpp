// The local game services: completions on a later frame, slot files shared by several engines,
// metadata, refused names, the conflict rule and every chosen failure.

#include <fstream>

#include "cloud/cloud_test_support.h"

namespace trovanix::cloudtest {
namespace {

using S = SavedGameRequestStatus;
using std::chrono::milliseconds;

// One engine with its own SavedGames on the given folder, standing for one device. Two Clients on
// the same folder share nothing but its files. Each helper starts a request and steps the engine
// until the callback has run, so the tests read like plain sequential code. The callbacks write
// into the helper's locals by reference, so they have to run before the helper returns.
struct Client {
    explicit Client(const std::filesystem::path& folder) {
        // The service is registered before it is looked up, so that `slots` points at the one
        // working on this folder.
        e->services().set<SavedGames>(std::make_shared<SavedGames>(folder));
        slots = &SavedGames::For(*e);
    }
    // No value comes back both when the open fails and when it succeeds without metadata; a caller
    // that must tell the two apart passes `status`.
    std::optional<SavedGameMetadata> open(const std::string& name, S* status = nullptr,
                                          SavedGameConflictStrategy strategy = SavedGameConflictStrategy::UseLongestPlaytime) {
        bool done = false;
        std::optional<SavedGameMetadata> out;
        slots->Open(name, SavedGameDataSource::ReadCacheOrNetwork, strategy, [&](S s, std::optional<SavedGameMetadata> m) {
            if (status) *status = s;
            out = std::move(m);
            done = true;
        });
        EXPECT_TRUE(e->AdvanceUntil([&] { return done; }, 1.0));
        return out;
    }
    S commit(const SavedGameMetadata& slot, const std::string& text, milliseconds played) {
        bool done = false;
        S status{};
        // The description is derived from the text, so a commit of "from a" is later found under
        // "desc from a".
        slots->CommitUpdate(slot, {"desc " + text, played}, Bytes(text.begin(), text.end()),
                            [&](S s, std::optional<SavedGameMetadata>) { status = s, done = true; });
        EXPECT_TRUE(e->AdvanceUntil([&] { return done; }, 1.0));
        return status;
    }
    // Opens the slot afresh, so it sees what other clients have committed since. A failed open
    // gives "<no slot>", which keeps it apart from an empty slot's "". `status` is written by the
    // read step alone and keeps its old value when the open fails.
    std::string read(const std::string& name, S* status = nullptr) {
        auto slot = open(name);
        if (!slot) return "<no slot>";
        bool done = false;
        Bytes data;
        slots->ReadBinaryData(*slot, [&](S s, Bytes b) {
            if (status) *status = s;
            data = std::move(b);
            done = true;
        });
        EXPECT_TRUE(e->AdvanceUntil([&] { return done; }, 1.0));
        return std::string(data.begin(), data.end());
    }

    testing::TestEngine e;
    // Borrowed from the engine's services and usable only as long as `e` lives.
    SavedGames* slots;
};

class SavedGamesTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    // Initialised from `dir`, so it must be declared after it. The folder is only named here, not
    // created; the test of refused names relies on that.
    std::filesystem::path folder = dir.path() / "cloud";
};

TEST_F(SavedGamesTest, CompletionsArriveOnALaterFrameOneStepPerFrame) {
    Client c(folder);
    std::vector<std::string> steps;
    c.slots->Open("slot", SavedGameDataSource::ReadCacheOrNetwork, SavedGameConflictStrategy::UseLongestPlaytime,
                  [&](S, std::optional<SavedGameMetadata> meta) {
                      steps.push_back("opened@" + std::to_string(c.e->time().frameCount()));
                      // The read is requested from inside the open's callback, so it can be
                      // delivered on the following frame at the earliest: frame 1 opens, frame 2
                      // reads.
                      c.slots->ReadBinaryData(*meta, [&](S, Bytes) {
                          steps.push_back("read@" + std::to_string(c.e->time().frameCount()));
                      });
                  });
    EXPECT_TRUE(steps.empty()) << "not inside the call";
    c.e->Step(0.016);
    c.e->Step(0.016);
    EXPECT_EQ(steps, (std::vector<std::string>{"opened@1", "read@2"}));

    // Held completions stand for a service that has not answered; nothing is lost meanwhile.
    MainThreadQueue& queue = MainThreadQueue::For(*c.e);
    queue.setHeld(true);
    bool done = false;
    c.slots->Open("slot", {}, {}, [&](S, auto) { done = true; });
    // A whole second of frames passes without delivery, so it is the hold that delays the callback
    // and not a lack of frames.
    c.e->Advance(1.0);
    EXPECT_FALSE(done);
    queue.setHeld(false);
    // A single frame after the release is enough for the held completion to arrive.
    c.e->Step(0.016);
    EXPECT_TRUE(done);
}

// Posts from its Update, which runs before the queue's own component.
class Poster : public Component {
    TROVANIX_COMPONENT(Poster)
public:
    std::vector<std::pair<std::uint64_t, std::uint64_t>> postedAndDelivered;
    void Update() override {
        // Posting on frame 3 alone leaves exactly one pair to compare.
        if (engine().time().frameCount() != 3) return;
        const std::uint64_t posted = engine().time().frameCount();
        // `posted` is captured by value, while the second number is read when the callback runs. A
        // queue that delivered in the frame of posting would give {3, 3} instead of {3, 4}.
        MainThreadQueue::For(engine()).post([this, posted] { postedAndDelivered.emplace_back(posted, engine().time().frameCount()); });
    }
};

TEST(MainThreadQueueTest, ACompletionPostedDuringAFrameWaitsForTheNextOne) {
    testing::TestEngine e;
    Poster& poster = e->CreateObject("poster").AddComponent<Poster>();
    // Called for its effect: asking for the queue after the poster was added puts the queue's
    // component behind it, which is the order that could deliver too early.
    MainThreadQueue::For(*e);
    e->Advance(0.1);
    using Pair = std::pair<std::uint64_t, std::uint64_t>;
    EXPECT_EQ(poster.postedAndDelivered, (std::vector<Pair>{{3, 4}}));
}

TEST_F(SavedGamesTest, TwoEnginesOnOneFolderShareSlotsAndTheirMetadata) {
    Client a(folder), b(folder);
    S status{};
    // Opening a slot that was never written succeeds and gives version 0; a missing file is not an
    // error.
    auto fresh = b.open("main_save", &status);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(status, S::Success);
    EXPECT_EQ(fresh->version, 0);
    EXPECT_EQ(b.read("main_save"), "") << "a slot never written reads as no bytes";

    auto slot = a.open("main_save");
    ASSERT_TRUE(slot);
    EXPECT_EQ(a.commit(*slot, "from a", milliseconds(1234)), S::Success);
    EXPECT_EQ(b.read("main_save"), "from a");
    auto meta = b.slots->peekMetadata("main_save");
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->description, "desc from a");
    EXPECT_EQ(meta->playedTime, milliseconds(1234));
    // The commit was made from version 0, and each accepted commit counts one up, so the slot now
    // stands at 1.
    EXPECT_EQ(meta->version, 1);
    EXPECT_TRUE(std::filesystem::exists(folder / "main_save.slot"));
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename(), "main_save.slot") << "no temporary file stays";
}

TEST_F(SavedGamesTest, NamesThatCouldLeaveTheFolderAreRefused) {
    Client c(folder);
    // Empty, climbing, nested, hidden, absolute and backslashed names, one with a dot inside, and
    // one of 65 characters, a single character over the longest name accepted below.
    for (const std::string& name : std::vector<std::string>{"", "../escape", "a/b", "..", ".hidden", "/abs", "a\\b", "x.slot", std::string(65, 'a')}) {
        S status{};
        EXPECT_FALSE(c.open(name, &status)) << name;
        EXPECT_EQ(status, S::InvalidSlotName) << name;
        EXPECT_THROW(c.slots->peekMetadata(name), SlotFileError) << name;
        // A commit takes its slot name from the metadata, which a caller can fill in without ever
        // opening the slot, so the commit has to check the name itself.
        SavedGameMetadata forged;
        forged.name = name;
        bool done = false;
        c.slots->CommitUpdate(forged, {}, Bytes{1}, [&](S s, auto) { status = s, done = true; });
        c.e->Step(0.016);
        EXPECT_TRUE(done);
        EXPECT_EQ(status, S::InvalidSlotName) << name;
    }
    // This is where "../escape" would land, seen from the cloud folder.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "escape.slot"));
    // The refusal comes before any file work: not even the cloud folder has been made by this
    // point.
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_TRUE(c.open(std::string(64, 'a')));
}

TEST_F(SavedGamesTest, AConflictKeepsTheVersionWithTheLongerPlayedTime) {
    // `firstPlayed` belongs to b, which commits first, and `latePlayed` to a, which commits
    // second. In the first case b's 100 s beat a's 5 s, so the later commit loses; in the third
    // the same times keep a, because only the order of saving counts.
    struct Case {
        SavedGameConflictStrategy strategy;
        milliseconds firstPlayed, latePlayed;
        const char* kept;
    };
    const Case cases[] = {
        {SavedGameConflictStrategy::UseLongestPlaytime, milliseconds(100'000), milliseconds(5'000), "b"},
        {SavedGameConflictStrategy::UseLongestPlaytime, milliseconds(5'000), milliseconds(100'000), "a"},
        {SavedGameConflictStrategy::UseMostRecentlySaved, milliseconds(100'000), milliseconds(5'000), "a"},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so both clients start from version 0 and no earlier case's
        // slot takes part.
        testing::TempDir d;
        Client a(d.path()), b(d.path());
        // The strategy is given on opening and travels with the metadata into the commit, which is
        // where the conflict is settled.
        auto staleA = a.open("main_save", nullptr, c.strategy);
        auto slotB = b.open("main_save", nullptr, c.strategy);
        ASSERT_TRUE(staleA && slotB);
        ASSERT_EQ(b.commit(*slotB, "b", c.firstPlayed), S::Success);
        // a commits from the version it opened before b's commit.
        EXPECT_EQ(a.commit(*staleA, "a", c.latePlayed), S::Success);
        EXPECT_EQ(b.read("main_save"), c.kept);
    }
}

TEST_F(SavedGamesTest, ChosenFailuresAndDamagedSlots) {
    Client c(folder);
    auto slot = c.open("main_save");
    ASSERT_TRUE(slot);
    ASSERT_EQ(c.commit(*slot, "kept", milliseconds(1)), S::Success);

    S status{};
    // A chosen fault stays in force until it is reset, so each one is cleared before the next
    // step.
    c.slots->faults.open = S::NetworkError;
    EXPECT_FALSE(c.open("main_save", &status));
    EXPECT_EQ(status, S::NetworkError);
    c.slots->faults.open = S::Success;
    // Success without metadata is a separate outcome: callers have to check the metadata as well
    // as the status.
    c.slots->faults.openWithoutMetadata = true;
    EXPECT_FALSE(c.open("main_save", &status));
    EXPECT_EQ(status, S::Success);
    c.slots->faults.openWithoutMetadata = false;

    c.slots->faults.read = S::Timeout;
    // The open inside `read` works again here, so the timeout comes from the read step and brings
    // no bytes with it.
    EXPECT_EQ(c.read("main_save", &status), "");
    EXPECT_EQ(status, S::Timeout);
    c.slots->faults.read = S::Success;

    c.slots->faults.commit = S::QuotaExceeded;
    // Opened anew because `slot` still carries version 0 from before the first commit; with
    // current metadata no conflict mixes into the quota failure.
    EXPECT_EQ(c.commit(*c.open("main_save"), "lost", milliseconds(1)), S::QuotaExceeded);
    c.slots->faults.commit = S::Success;
    EXPECT_EQ(c.read("main_save"), "kept");

    c.slots->faults.callsThrow = "client failure";
    // This fault leaves through the call itself as an exception, not through the callback as a
    // status.
    EXPECT_THROW(c.slots->Open("main_save", {}, {}, nullptr), std::runtime_error);
    c.slots->faults.callsThrow.clear();

    // A slot file damaged from outside is reported, never silently replaced.
    { std::ofstream(folder / "main_save.slot", std::ios::trunc) << "trovanix-slot 1\n{\"description\":"; }
    // The header breaks off in the middle of its JSON, so no metadata can be had from it.
    EXPECT_FALSE(c.open("main_save", &status));
    EXPECT_EQ(status, S::InternalError);
    EXPECT_THROW(c.slots->peekData("main_save"), SlotFileError);

    EXPECT_TRUE(c.slots->lastProblem().damaged);
    EXPECT_EQ(c.slots->lastProblem().text, "slot file '" + (folder / "main_save.slot").string() +
                                               "' is damaged: no metadata");
}

// A request that fails because of the slot file or its folder keeps the reason, naming the path.
TEST_F(SavedGamesTest, AFolderThatIsAFileIsSaidToBeOne) {
    // A separate folder holds the blocking file, which leaves the fixture's own folder usable for
    // the last step.
    testing::TempDir other;
    const auto file = other.path() / "file";
    { std::ofstream(file) << "x"; }
    struct Case {
        std::filesystem::path folder;
        std::string problem;
    };
    // In the first case the cloud folder itself is a file; in the second its parent is one, so the
    // folder cannot be created and the message names both paths.
    const Case cases[] = {
        {file, "the cloud folder '" + file.string() + "' is a file, not a folder"},
        {file / "cloud", "the cloud folder '" + (file / "cloud").string() + "' cannot be made: '" + file.string() + "' is a file"},
    };
    for (const Case& k : cases) {
        Client blocked(k.folder);
        S status{};
        EXPECT_FALSE(blocked.open("main_save", &status));
        EXPECT_EQ(status, S::InternalError);
        EXPECT_EQ(blocked.slots->lastProblem().text, k.problem);
        // `damaged` is kept for broken slot contents; a folder that cannot be used leaves it
        // false, although both end in InternalError.
        EXPECT_FALSE(blocked.slots->lastProblem().damaged);
        EXPECT_THROW(blocked.slots->peekMetadata("main_save"), SlotFileError);
    }
    // A request that succeeds clears it.
    Client c(folder);
    ASSERT_TRUE(c.open("main_save"));
    EXPECT_TRUE(c.slots->lastProblem().text.empty());
}

// Temporaries of uploads killed before their rename go once they are older than any upload takes;
// a younger one may be another device's upload in flight and stays.
TEST_F(SavedGamesTest, AStaleTemporaryOfAKilledUploadIsRemovedByTheNextCommit) {
    Client c(folder);
    auto slot = c.open("main_save");
    ASSERT_TRUE(slot);
    // This commit also creates the folder, which the plain file streams below would not do.
    ASSERT_EQ(c.commit(*slot, "first", milliseconds(1)), S::Success);
    const auto stale = folder / "main_save.slot.tmp-0123456789abcdef", fresh = folder / "main_save.slot.tmp-fedcba9876543210";
    // Each stream is a temporary that closes at the end of its statement, so no later write
    // disturbs the file time set below.
    for (const auto& p : {stale, fresh}) std::ofstream(p) << "half";
    // Two hours back counts as stale, while `fresh` keeps the present time; age is all that
    // separates the two files.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
    std::filesystem::last_write_time(stale, old);
    ASSERT_EQ(c.commit(*c.open("main_save"), "second", milliseconds(2)), S::Success);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(fresh));
    EXPECT_EQ(c.read("main_save"), "second");
}

TEST_F(SavedGamesTest, HeaderNumbersThatDoNotFitAreDamageAndOnlyAnAskedReplacementMovesItAside) {
    const std::filesystem::path slot = folder / "main_save.slot";
    auto writeSlot = [&](const std::string& meta, const std::string& data) {
        // No commit has created the folder yet when the first slot is written by hand.
        std::filesystem::create_directories(folder);
        std::ofstream(slot, std::ios::binary | std::ios::trunc) << "trovanix-slot 1\n" << meta << "\n" << data;
    };
    // The two bytes of data "ab" match this length. The cases below alter one number each, so that
    // number alone makes the slot damaged.
    const std::string fine = R"({"description":"d","playedTimeMs":5,"version":3,"length":2})";
    // The first case still fits in 64 signed bits, but it is the largest such number and leaves no
    // room for the next commit to count up.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"the last version", R"({"description":"d","playedTimeMs":5,"version":9223372036854775807,"length":2})"},
        {"a version past 64 bits", R"({"description":"d","playedTimeMs":5,"version":18446744073709551615,"length":2})"},
        {"a negative version", R"({"description":"d","playedTimeMs":5,"version":-1,"length":2})"},
        {"a played time of 1e300", R"({"description":"d","playedTimeMs":1e300,"version":3,"length":2})"},
        {"a fractional played time", R"({"description":"d","playedTimeMs":1.5,"version":3,"length":2})"},
        {"a negative played time", R"({"description":"d","playedTimeMs":-5,"version":3,"length":2})"},
        {"a negative length", R"({"description":"d","playedTimeMs":5,"version":3,"length":-2})"},
        {"a length as text", R"({"description":"d","playedTimeMs":5,"version":3,"length":"2"})"},
    };
    Client c(folder);
    for (const auto& [what, meta] : cases) {
        SCOPED_TRACE(what);
        writeSlot(meta, "ab");
        EXPECT_THROW(c.slots->peekMetadata("main_save"), SlotDamagedError);
        S status{};
        EXPECT_FALSE(c.open("main_save", &status));
        EXPECT_EQ(status, S::InternalError);
    }
    writeSlot(fine, "ab");
    ASSERT_TRUE(c.slots->peekMetadata("main_save"));
    EXPECT_EQ(c.slots->peekMetadata("main_save")->version, 3);
    // Setting aside is refused with no value for a readable slot, so a mistaken request cannot
    // cost a good save.
    EXPECT_FALSE(c.slots->SetAsideDamagedSlot("main_save", 1)) << "a whole slot stays where it is";

    // A slot file far larger than any slot is damage, found before it is read.
    std::filesystem::resize_file(slot, SavedGames::kMaxSlotFileSize + 1);
    EXPECT_THROW(c.slots->peekData("main_save"), SlotDamagedError);

    // Commits never replace the damaged slot; once asked, it is moved aside and the next commit lands.
    writeSlot(cases[0].second, "ab");
    // Built by hand because Open gives no metadata for a damaged slot. It claims version 0, as if
    // the slot had never been written.
    SavedGameMetadata fresh{"main_save", "", milliseconds(0), 0, 0, SavedGameConflictStrategy::UseLongestPlaytime};
    EXPECT_EQ(c.commit(fresh, "new", milliseconds(1)), S::InternalError);
    // The number passed in becomes the end of the new file name, here "damaged_42".
    const auto aside = c.slots->SetAsideDamagedSlot("main_save", 42);
    ASSERT_TRUE(aside);
    EXPECT_EQ(aside->filename(), "main_save.slot.damaged_42");
    EXPECT_TRUE(std::filesystem::exists(*aside));
    auto opened = c.open("main_save");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->version, 0) << "reads as never written";
    EXPECT_EQ(c.commit(*opened, "new", milliseconds(1)), S::Success);
    EXPECT_EQ(c.read("main_save"), "new");
    // Counting starts again at 1: the file moved aside no longer has a say in the slot's version.
    EXPECT_EQ(c.slots->peekMetadata("main_save")->version, 1);

    // Data past the limit is refused as over the quota, never written.
    bool done = false;
    S status{};
    // One byte more than a slot may hold; the slot's earlier data has to survive the refusal.
    c.slots->CommitUpdate(*c.open("main_save"), {}, Bytes(SavedGames::kMaxSlotDataSize + 1, 0),
                          [&](S s, auto) { status = s, done = true; });
    ASSERT_TRUE(c.e->AdvanceUntil([&] { return done; }, 1.0));
    EXPECT_EQ(status, S::QuotaExceeded);
    EXPECT_EQ(c.read("main_save"), "new");
}

TEST(SavedGamesFolder, DefaultsBesideTheDataFolder) {
    EXPECT_EQ(SavedGames::DefaultFolderFor("/home/p/.local/share/trovanix"), "/home/p/.local/share/trovanix-cloud");
    // The trailing slash is dropped before "-cloud" is added; otherwise the result would be a
    // folder inside the data folder, not one beside it.
    EXPECT_EQ(SavedGames::DefaultFolderFor("/tmp/dev1/"), "/tmp/dev1-cloud");
}

}  // namespace
}  // namespace trovanix::cloudtest

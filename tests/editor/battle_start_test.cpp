// "開始" through the real dialog, with a window titled "Olvarin" served on
// a thread of the test: the record that goes out, the message around it, the
// clicks that must send nothing, and a window that never answers.
#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QLineEdit>
#include <QPushButton>

#include "editor/resource_ids.h"
#include "editor_fixture.h"
#include "platform/dlg/application.h"
#include "platform/winmsg/winmsg.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

struct Received {
    uint32_t message;
    uint64_t wParam;
    uint64_t dwData;
    std::vector<unsigned char> bytes;
    BATTLE_SETUP_ST Setup() const {
        BATTLE_SETUP_ST setup;
        std::memcpy(&setup, bytes.data(), sizeof setup);
        return setup;
    }
};

class BattleStartTest : public MainDlgTest {
protected:
    void SetUp() override {
        MainDlgTest::SetUp();
        // A channel of this test's own: no other window can answer.
        runtime_.emplace("XDG_RUNTIME_DIR", "editor-run");
    }
    void TearDown() override {
        receiver_.reset();
        runtime_.reset();
        MainDlgTest::TearDown();
    }

    void StartBattleWindow(const char* title = "Olvarin") {
        receiver_.emplace(title);
        ASSERT_TRUE(receiver_->IsRegistered()) << receiver_->Error();
    }

    // Serves the battle window on a thread of its own until done is set.
    std::thread ServeBattleWindow(const std::atomic<bool>& done,
                                  const std::function<int64_t(const winmsg::Message&)>& handler) {
        return std::thread([this, &done, handler] {
            while (!done) {
                // A message still arriving is read again without a new peer.
                pollfd pfd{receiver_->Handle(), POLLIN, 0};
                if (::poll(&pfd, 1, 20) <= 0 && receiver_->PendingPeers() == 0) continue;
                receiver_->Poll(handler);
            }
        });
    }

    void Click() { qobject_cast<QPushButton*>(Main(IDC_START))->click(); }

    // Clicks "開始" while the battle window, if any, is served on another
    // thread (the send waits for the answer). The click has returned, so every
    // message it sent has been handled by then.
    std::vector<Received> ClickStart(int clicks = 1) {
        std::vector<Received> received;
        std::atomic<bool> done{false};
        std::thread server;
        if (receiver_) {
            server = ServeBattleWindow(done, [&](const winmsg::Message& m) {
                const auto* data = static_cast<const unsigned char*>(m.data);
                received.push_back(
                    {m.message, m.wParam, m.dwData,
                     data ? std::vector<unsigned char>(data, data + m.size) : std::vector<unsigned char>{}});
                return int64_t{0};
            });
        }
        for (int i = 0; i < clicks; ++i) Click();
        done = true;
        if (server.joinable()) server.join();
        return received;
    }

    void WriteBothTables() {
        WriteTable("Field.csv", {"1,Plain", "2,Cave"});
        WriteTable("EnemyPartyTable.csv", {"1,Slimes", "3,Goblins"});
    }

    std::optional<test_support::ScopedEnvFolder> runtime_;
    std::optional<winmsg::Receiver> receiver_;
};

TEST_F(BattleStartTest, SendsTheWholeSetUpAsTheControlsShowIt) {
    WriteBothTables();
    Open();
    StartBattleWindow();
    qobject_cast<QLineEdit*>(Main(IDC_MONEY))->setText("-2147483648");
    Combo(IDC_PARTY_SIZE)->setCurrentIndex(1);
    PageEdit(IDC_CHAR_ID)->setText("2");
    PageEdit(IDC_CHAR_LUCK)->setText("2147483647");
    ClickTab(3);
    PageEdit(IDC_CHAR_NAME)->setText(QString::fromUtf8("セラ"));  // the slot shown, not yet read back

    const std::vector<Received> received = ClickStart();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, winmsg::kCopyData);
    EXPECT_EQ(received[0].dwData, 100u);
    ASSERT_EQ(received[0].bytes.size(), 904u);
    EXPECT_EQ(received[0].wParam, 0u) << "no application, no main window";

    const BATTLE_SETUP_ST setup = received[0].Setup();
    EXPECT_EQ(setup.fieldInfo.id, 1);
    EXPECT_STREQ(setup.fieldInfo.name, "Plain");
    EXPECT_EQ(setup.enemyPartyInfo.id, 1);
    EXPECT_EQ(setup.money, INT32_MIN);
    EXPECT_EQ(setup.partySize, 2);
    EXPECT_EQ(setup.charInfo[0].id, 2);
    EXPECT_EQ(setup.charInfo[0].luck, INT32_MAX);
    EXPECT_EQ(Utf8(setup.charInfo[3].name), "セラ");
    // The four members go out exactly as the dialog now holds them.
    EXPECT_EQ(std::memcmp(setup.charInfo, dlg_->m_CharInfo, sizeof setup.charInfo), 0);
    EXPECT_EQ(dlg_->m_nMoney, INT32_MIN);
    EXPECT_TRUE(boxes_.empty());
}

// Sorted entries differ from file order: wider ids, ids out of order, and two
// records sharing an id. The record sent is the selected entry's own.
TEST_F(BattleStartTest, SendsTheSelectedEntrysOwnRecordWhateverItsPosition) {
    WriteTable("Field.csv", {"100,Far", "2,CaveB", "1,Plain", "2,CaveA"});
    WriteTable("EnemyPartyTable.csv", {"123456,Horde", "7,Dragon", "-5,Odd"});
    Open();
    StartBattleWindow();

    // The row of the record whose entry shows this text (names are unique here).
    const auto rowOf = [](const auto& list, const std::string& entry) {
        const std::string name = entry.substr(entry.find(':') + 1);
        for (size_t row = 0; row < list.size(); ++row) {
            if (list[row]->name == name) return row;
        }
        ADD_FAILURE() << "no record for " << entry;
        return size_t{0};
    };
    const std::vector<std::string> fields = EntriesUtf8(IDC_FIELD_LIST);
    const std::vector<std::string> parties = EntriesUtf8(IDC_ENEMY_PARTY_LIST);
    ASSERT_EQ(fields.size(), 4u);
    ASSERT_EQ(parties.size(), 3u);
    ASSERT_EQ(fields[0], " 1:Plain") << "sorted, not in file order";
    ASSERT_EQ(fields[3], "100:Far");

    for (size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(fields[i] + " with " + parties[i % parties.size()]);
        Combo(IDC_FIELD_LIST)->setCurrentIndex(static_cast<int>(i));
        Combo(IDC_ENEMY_PARTY_LIST)->setCurrentIndex(static_cast<int>(i % parties.size()));
        const std::vector<Received> received = ClickStart();
        ASSERT_EQ(received.size(), 1u);
        const BATTLE_SETUP_ST setup = received[0].Setup();
        // All 136 bytes of each record, filler included.
        const FIELD_INFO_ST* field = dlg_->m_FieldList[rowOf(dlg_->m_FieldList, fields[i])].get();
        const ENEMY_PARTY_INFO_ST* party =
            dlg_->m_EnemyPartyList[rowOf(dlg_->m_EnemyPartyList, parties[i % parties.size()])].get();
        EXPECT_EQ(std::memcmp(&setup.fieldInfo, field, sizeof *field), 0);
        EXPECT_EQ(std::memcmp(&setup.enemyPartyInfo, party, sizeof *party), 0);
    }
}

TEST_F(BattleStartTest, TwoClicksSendTwoMessagesAndNoSizeGoesOutAsZero) {
    WriteBothTables();
    Open();
    StartBattleWindow();
    Combo(IDC_PARTY_SIZE)->setCurrentIndex(-1);
    Combo(IDC_FIELD_LIST)->setCurrentIndex(1);
    const std::vector<Received> received = ClickStart(2);
    ASSERT_EQ(received.size(), 2u);
    for (const Received& r : received) {
        EXPECT_EQ(r.Setup().fieldInfo.id, 2);
        EXPECT_EQ(r.Setup().partySize, 0);
        EXPECT_EQ(r.Setup().charInfo[0].id, 0) << "members never filled in go out as they are";
    }
}

TEST_F(BattleStartTest, SenderIsTheApplicationsMainWindow) {
    struct TestApplication : dlg::Application {
        bool InitInstance() override { return false; }
    } app;
    WriteBothTables();
    Open();
    app.SetMainWindow(dlg_.get());
    StartBattleWindow();
    const std::vector<Received> received = ClickStart();
    app.SetMainWindow(nullptr);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_NE(dlg_->NativeWindowId(), 0u);
    EXPECT_EQ(received[0].wParam, dlg_->NativeWindowId());
}

TEST_F(BattleStartTest, WithoutBattleProgramNothingVisibleHappens) {
    WriteBothTables();
    Open();
    StartBattleWindow("Olvarin editor");  // a title that merely contains the name is not the window
    qobject_cast<QLineEdit*>(Main(IDC_MONEY))->setText("55");
    EXPECT_TRUE(ClickStart().empty());
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_EQ(dlg_->m_nMoney, 55) << "the controls are still taken into the dialog";
    EXPECT_EQ(dlg_->m_nPartyNum, 4);
}

constexpr std::chrono::milliseconds kSendDeadline(winmsg::kSendDeadlineMs);

// The fault: the send had no deadline, so a battle program that took the
// message and never answered (stopped, hung, or showing its error box) froze
// the dialog until it moved.
TEST_F(BattleStartTest, NoDeadline_ClickOnASilentBattleProgramReturnsAndTheNextClickIsServed) {
    using Clock = std::chrono::steady_clock;
    WriteBothTables();
    Open();
    StartBattleWindow();

    // The first message is held in the hook, as an error box holds it, until
    // the click has returned (or long after any deadline, so a click that
    // waits for it fails by its time instead of hanging the test).
    std::mutex mutex;
    std::condition_variable clickReturned;
    bool released = false;
    int held = 0;
    std::atomic<bool> done{false};
    std::thread server = ServeBattleWindow(done, [&](const winmsg::Message&) {
        std::unique_lock<std::mutex> lock(mutex);
        ++held;
        clickReturned.wait_for(lock, std::chrono::seconds(15), [&] { return released; });
        return int64_t{0};
    });
    const auto before = Clock::now();
    Click();
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - before);
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
    }
    clickReturned.notify_all();
    // The late answer goes to a closed connection; the window goes on serving.
    done = true;
    server.join();

    EXPECT_EQ(held, 1) << "the message never reached the battle window";
    EXPECT_GE(waited, kSendDeadline) << "gave up before the deadline";
    EXPECT_LT(waited, kSendDeadline + std::chrono::seconds(3))
        << "the click waited " << waited.count() << " ms";
    EXPECT_TRUE(boxes_.empty());

    qobject_cast<QLineEdit*>(Main(IDC_MONEY))->setText("777");
    const auto again = Clock::now();
    const std::vector<Received> received = ClickStart();
    EXPECT_LT(Clock::now() - again, kSendDeadline) << "the next click was not answered";
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].Setup().money, 777);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(Window()->isVisible());
}

struct MissingRecordCase {
    const char* name;
    bool fieldTable;
    bool enemyPartyTable;
    // Made after opening, before a "チェック" that fails to reread the table.
    const char* spoiledAfterOpen;
};

void PrintTo(const MissingRecordCase& c, std::ostream* os) {
    *os << c.name;
}

const MissingRecordCase kMissingRecordCases[] = {
    {"NoTables", false, false, nullptr},
    {"NoFieldTable", false, true, nullptr},
    {"NoEnemyPartyTable", true, false, nullptr},
    {"FieldTableUnreadableOnReload", true, true, "Field.csv"},
    {"EnemyPartyTableUnreadableOnReload", true, true, "EnemyPartyTable.csv"},
};

class BattleStartRefusedTest : public BattleStartTest,
                               public ::testing::WithParamInterface<MissingRecordCase> {};

TEST_P(BattleStartRefusedTest, ShowsInvalidArgumentSendsNothingAndGoesOn) {
    const MissingRecordCase& c = GetParam();
    if (c.fieldTable) WriteTable("Field.csv", {"1,Plain"});
    if (c.enemyPartyTable) WriteTable("EnemyPartyTable.csv", {"1,Slimes"});
    Open();
    if (c.spoiledAfterOpen) {
        // Exists, but cannot be opened: the list empties, the entries stay.
        fs::remove(TablePath(c.spoiledAfterOpen));
        fs::create_directory(TablePath(c.spoiledAfterOpen));
        qobject_cast<QPushButton*>(Main(IDC_CHECK))->click();
        ASSERT_EQ(
            Combo(c.spoiledAfterOpen == std::string("Field.csv") ? IDC_FIELD_LIST : IDC_ENEMY_PARTY_LIST)
                ->currentIndex(),
            0);
    }
    StartBattleWindow();
    qobject_cast<QLineEdit*>(Main(IDC_MONEY))->setText("12");

    EXPECT_TRUE(ClickStart().empty());
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(Utf8(boxes_[0].text), "引数が正しくありません。");
    EXPECT_EQ(boxes_[0].icon, dlg::MessageIcon::Stop);
    EXPECT_EQ(dlg_->m_nMoney, 12) << "the controls were taken in first";
    EXPECT_TRUE(Window()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Lists, BattleStartRefusedTest, ::testing::ValuesIn(kMissingRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

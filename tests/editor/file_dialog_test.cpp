// The layer's file dialogs, through the test seam and for real, and its text
// files under names the file system holds in UTF-8.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "editor_fixture.h"
#include "platform/dlg/file_dialog.h"
#include "platform/dlg/file_status.h"
#include "platform/dlg/testing/dlg_test.h"
#include "platform/dlg/text_file.h"

namespace {

// Also clears the file-dialog handler, before the base teardown clears the message-box handler and
// deletes the folder.
class FileDialogTest : public TempDirTest {
protected:
    void TearDown() override {
        dlg::test::SetFileDialogHandler({});
        TempDirTest::TearDown();
    }
    // Every request gets the same two filters. Save adds the default extension "csv", and Open
    // starts in the folder ".".
    dlg::FileDialogRequest Request(dlg::FileDialogKind kind) {
        dlg::FileDialogRequest request;
        request.kind = kind;
        // Filter text is made of text and pattern pairs separated by '|', with a closing '|'.
        request.filters = dlg::ParseFileFilter(Cp932("CSVﾌｧｲﾙ(*.csv)|*.csv|すべてのファイル(*.*)|*.*|"));
        request.defaultExtension = kind == dlg::FileDialogKind::Save ? "csv" : "";
        request.initialFolder = kind == dlg::FileDialogKind::Open ? "." : "";
        return request;
    }
};

// The closing '|' adds no empty third entry. Texts stay in cp932 and patterns are plain ASCII.
TEST_F(FileDialogTest, FilterTextListsItsEntriesInOrder) {
    const auto filters = dlg::ParseFileFilter(Cp932("CSVﾌｧｲﾙ(*.csv)|*.csv|すべてのファイル(*.*)|*.*|"));
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(Utf8(filters[0].text), "CSVﾌｧｲﾙ(*.csv)");
    EXPECT_EQ(filters[0].pattern, "*.csv");
    EXPECT_EQ(Utf8(filters[1].text), "すべてのファイル(*.*)");
    EXPECT_EQ(filters[1].pattern, "*.*");
}

// chosen is what the test handler answers, where empty stands for cancel. expected is what
// RunFileDialog must answer.
struct ChoiceCase {
    const char* name;
    dlg::FileDialogKind kind;
    std::optional<std::string> chosen;
    std::optional<std::string> expected;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

// An extension is added only on Save, and only when the file name has none. "/tmp/a.d/party" still
// gets ".csv" because the dot is in a folder name.
const ChoiceCase kChoiceCases[] = {
    {"SaveAddsExtension", dlg::FileDialogKind::Save, "/tmp/party", "/tmp/party.csv"},
    {"SaveKeepsGivenExtension", dlg::FileDialogKind::Save, "/tmp/party.txt", "/tmp/party.txt"},
    {"DotInFolderIsNotAnExtension", dlg::FileDialogKind::Save, "/tmp/a.d/party", "/tmp/a.d/party.csv"},
    {"OpenAddsNothing", dlg::FileDialogKind::Open, "/tmp/party", "/tmp/party"},
    {"CancelledSave", dlg::FileDialogKind::Save, std::nullopt, std::nullopt},
    {"CancelledOpen", dlg::FileDialogKind::Open, std::nullopt, std::nullopt},
};

class FileChoiceTest : public FileDialogTest, public ::testing::WithParamInterface<ChoiceCase> {};

// The handler records the request it receives, so the test can check that kind and both filters
// reached it.
TEST_P(FileChoiceTest, AnswersTheChosenPath) {
    dlg::FileDialogRequest seen;
    dlg::test::SetFileDialogHandler([&](const dlg::FileDialogRequest& request) {
        seen = request;
        return GetParam().chosen;
    });
    EXPECT_EQ(dlg::RunFileDialog(nullptr, Request(GetParam().kind)), GetParam().expected);
    EXPECT_EQ(seen.kind, GetParam().kind);
    EXPECT_EQ(seen.filters.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Choices, FileChoiceTest, ::testing::ValuesIn(kChoiceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// "." resolves to dir_ when the real dialog opens. The timer selects party.csv and accepts. The
// answer is its absolute path, and the current folder is still dir_ afterwards.
TEST_F(FileDialogTest, RealOpenDialogStartsInTheCurrentFolderAndLeavesItAlone) {
    std::ofstream(dir_ / "party.csv") << "4,0\n";
    QStringList nameFilters;
    QString directory;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        nameFilters = dialog->nameFilters();
        directory = dialog->directory().absolutePath();
        dialog->selectFile("party.csv");
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const auto chosen = dlg::RunFileDialog(nullptr, Request(dlg::FileDialogKind::Open));
    // The toolkit's name filters are the text followed by the pattern in parentheses. "*.*"
    // becomes "*", so names without a dot match too.
    EXPECT_EQ(nameFilters, (QStringList{QString::fromUtf8("CSVﾌｧｲﾙ(*.csv) (*.csv)"),
                                        QString::fromUtf8("すべてのファイル(*.*) (*)")}));
    EXPECT_EQ(directory.toStdString(), dir_.string());
    EXPECT_EQ(chosen, (dir_ / "party.csv").string());
    EXPECT_EQ(std::filesystem::current_path(), dir_);
}

// The names the real dialog lists in its folder, sorted.
std::vector<std::string> ListedNames(QFileDialog* dialog) {
    // Reads the rows under the list view's root index, which is the folder being shown, and sorts
    // them so the result does not depend on load order.
    auto* view = dialog->findChild<QListView*>("listView");
    auto* model = dialog->findChild<QFileSystemModel*>();
    std::vector<std::string> names;
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        names.push_back(model->index(row, 0, view->rootIndex()).data().toString().toStdString());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Three files are created. The first filter must list only party.csv, and the second must list all
// three.
TEST_F(FileDialogTest, RealDialogShowsEachFilterTextOnceAndFiltersByItsPattern) {
    for (const char* name : {"party.csv", "notes.txt", "noextension"}) std::ofstream(dir_ / name) << "x";
    std::vector<std::string> shown, csvNames, allNames;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        auto* model = dialog->findChild<QFileSystemModel*>();
        ASSERT_TRUE(types && model && dialog->findChild<QListView*>("listView"));
        for (int i = 0; i < types->count(); ++i) shown.push_back(types->itemText(i).toStdString());
        // The folder is read on another thread; a changed filter is applied
        // in a later step of the event loop.
        if (ListedNames(dialog).empty()) QSignalSpy(model, &QFileSystemModel::directoryLoaded).wait(10000);
        csvNames = ListedNames(dialog);
        // The spy exists before the key press, so the relist signal cannot be missed.
        QSignalSpy relisted(model, &QAbstractItemModel::layoutChanged);
        types->setFocus();
        QTest::keyClick(types, Qt::Key_Down);  // the user picks the second entry
        if (relisted.isEmpty()) relisted.wait(10000);
        allNames = ListedNames(dialog);
        // Rejecting ends the modal loop. RunFileDialog's answer is not checked here.
        dialog->reject();
    });
    dlg::RunFileDialog(nullptr, Request(dlg::FileDialogKind::Open));
    EXPECT_EQ(shown, (std::vector<std::string>{"CSVﾌｧｲﾙ(*.csv)", "すべてのファイル(*.*)"}));
    EXPECT_EQ(csvNames, std::vector<std::string>{"party.csv"});
    EXPECT_EQ(allNames, (std::vector<std::string>{"noextension", "notes.txt", "party.csv"}))
        << "every name, with a dot or without";
}

// A real Save dialog runs in save mode with the toolkit's overwrite question turned off. Rejecting
// it answers an empty optional.
TEST_F(FileDialogTest, RealSaveDialogCancelledAnswersNothing) {
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
        dialog->reject();
    });
    EXPECT_EQ(dlg::RunFileDialog(nullptr, Request(dlg::FileDialogKind::Save)), std::nullopt);
}

// The folder and file get non-ASCII names through UTF-8 paths. The layer receives the path in
// cp932 and must find the same file.
TEST_F(FileDialogTest, TextFilesUnderJapaneseNamesAreFoundAndRead) {
    std::filesystem::create_directory(dir_ / "パーティ");
    std::ofstream(dir_ / "パーティ" / "①.csv", std::ios::binary) << "4,100\r\n1,A\r\n";
    const std::string path = Cp932("./パーティ/①.csv");
    EXPECT_TRUE(dlg::FileExists(path));
    dlg::TextFile file;
    ASSERT_TRUE(file.OpenForReading(path));
    char line[16];
    // ReadLine keeps the line end and NUL-terminates the buffer. The file's "\r\n" arrives as
    // "\n".
    ASSERT_TRUE(file.ReadLine(line, sizeof line));
    EXPECT_STREQ(line, "4,100\n") << "CR LF arrives as a line feed";
    // A buffer of 4 takes three characters and the NUL, so "1,A" comes first and its line end
    // arrives as the next piece.
    ASSERT_TRUE(file.ReadLine(line, 4));
    EXPECT_STREQ(line, "1,A") << "a line longer than the buffer arrives in pieces";
    ASSERT_TRUE(file.ReadLine(line, sizeof line));
    EXPECT_STREQ(line, "\n");
    EXPECT_FALSE(file.ReadLine(line, sizeof line));
    EXPECT_STREQ(line, "\n") << "the end of the file leaves the buffer as it was";
    // A folder cannot be opened for reading.
    EXPECT_FALSE(dlg::TextFile().OpenForReading(Cp932("./パーティ")));
}

}  // namespace

/*
 * Provides the editor tests with cp932 and UTF-8 conversion through iconv, cp932 file writing,
 * input-method typing, and the TempDirTest and MainDlgTest fixtures. TempDirTest::SetUp creates a
 * temporary work folder, stores its path in dir_, and sends every message box to boxes_ with an OK
 * answer. TearDown removes that handler before the folder is deleted. MainDlgTest::Open builds
 * CMainDlg and shows it as the active window. Every accessor after it reads that dialog through
 * the dlg::test seam, so each one needs Open to have run first.
 */
#include "editor_fixture.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <iconv.h>
#include <unistd.h>
#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>

#include "editor/resource_ids.h"
#include "platform/dlg/testing/dlg_test.h"

namespace {

// One iconv call converts the whole text into a buffer of four bytes per input byte plus four. The
// buffer is then cut to what was written. A failed iconv_open, or input that is invalid or ends
// partway through a character, throws std::runtime_error.
std::string Convert(std::string_view text, const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open");
    std::string out(text.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    const size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) throw std::runtime_error("text not convertible: " + std::string(text));
    // outLeft is the unused room, so out.size() - outLeft is the number of bytes written.
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace

std::string Cp932(std::string_view utf8) {
    return Convert(utf8, "CP932", "UTF-8");
}
std::string Utf8(std::string_view cp932) {
    return Convert(cp932, "UTF-8", "CP932");
}

// Parent folders are created first. Binary mode writes "\r\n" exactly as given.
void WriteCp932File(const std::filesystem::path& path, const std::vector<std::string>& lines) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines) out << Cp932(line) << "\r\n";
}

// A committed input-method event inserts the whole string at the cursor without key events, so
// characters no key produces can still be typed.
void CommitText(QWidget* widget, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(widget, &event);
}

// Every box is recorded in boxes_ and answered kResultOk, so no test blocks on a modal box.
void TempDirTest::SetUp() {
    workDir_ = std::make_unique<test_support::TempWorkDir>("editor-test");
    dir_ = workDir_->Path();
    dlg::test::SetMessageBoxHandler([this](const dlg::test::MessageBoxRequest& request) {
        boxes_.push_back(request);
        return dlg::kResultOk;
    });
}

// The handler captures this, so it is removed before the fixture goes away. The work folder is
// deleted after that.
void TempDirTest::TearDown() {
    dlg::test::SetMessageBoxHandler({});
    workDir_.reset();
}

std::filesystem::path TempDirTest::TablePath(const std::string& name) const {
    return dir_ / "res" / "tables" / name;
}

// Every table starts with the two header lines, then the given rows, stored in cp932 under
// dir_/res/tables.
void TempDirTest::WriteTable(const std::string& name, const std::vector<std::string>& rows) {
    std::vector<std::string> lines{"id,name,comment", "ID,名前,備考"};
    lines.insert(lines.end(), rows.begin(), rows.end());
    WriteCp932File(TablePath(name), lines);
}

// The dialog is destroyed first, while the message-box handler and the work folder still exist for
// anything it does as it closes.
void MainDlgTest::TearDown() {
    dlg_.reset();
    TempDirTest::TearDown();
}

void MainDlgTest::Open() {
    dlg_ = std::make_unique<CMainDlg>();
    dlg_->Build();
    // Showing the window and making it active lets key clicks and focus reach its controls.
    Window()->show();
    QApplication::setActiveWindow(Window());
}

QWidget* MainDlgTest::Window() const {
    return dlg::test::WindowOf(*dlg_);
}
QWidget* MainDlgTest::Main(int id) const {
    return dlg::test::ControlOf(*dlg_, id);
}
// Page controls belong to the child dialog m_wndTabChar, so the lookup goes through it instead of
// the main dialog.
QWidget* MainDlgTest::Page(int id) const {
    return dlg::test::ControlOf(dlg_->m_wndTabChar, id);
}
QLineEdit* MainDlgTest::PageEdit(int id) const {
    return qobject_cast<QLineEdit*>(Page(id));
}
QCheckBox* MainDlgTest::PageCheck(int id) const {
    return qobject_cast<QCheckBox*>(Page(id));
}
QComboBox* MainDlgTest::Combo(int id) const {
    return qobject_cast<QComboBox*>(Main(id));
}
QTabBar* MainDlgTest::Tabs() const {
    // The tab bar is the QTabBar found among the tab control's children.
    return Main(IDC_TAB_CHAR)->findChild<QTabBar*>();
}

void MainDlgTest::ClickTab(int index) {
    // Clicks the centre of the tab's rectangle, so selection goes through the same mouse handling
    // a user triggers.
    QTest::mouseClick(Tabs(), Qt::LeftButton, {}, Tabs()->tabRect(index).center());
}

// Entries are read in position order and converted to UTF-8 so they can be compared with literals.
std::vector<std::string> MainDlgTest::EntriesUtf8(int comboId) const {
    std::vector<std::string> entries;
    for (int i = 0; i < dlg_->EntryCount(comboId); ++i) entries.push_back(Utf8(dlg_->EntryText(comboId, i)));
    return entries;
}

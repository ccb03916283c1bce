// Shared set-up of the editor tests: each test runs in its own temporary
// folder, writes the tables it needs there, and collects message boxes
// instead of showing them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QWidget>

#include "editor/main_dlg.h"
#include "platform/dlg/testing/dlg_test.h"
#include "tests/support/temp_dir.h"

// Test sources are UTF-8; the editor speaks cp932.
std::string Cp932(std::string_view utf8);
std::string Utf8(std::string_view cp932);

// Writes lines (UTF-8 here, cp932 on disk) with CR LF line ends.
void WriteCp932File(const std::filesystem::path& path, const std::vector<std::string>& lines);

// Types text as an input method commits it (works for any script).
void CommitText(QWidget* widget, const QString& text);

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A table under ./res/tables with its two header lines and the given rows.
    void WriteTable(const std::string& name, const std::vector<std::string>& rows);
    std::filesystem::path TablePath(const std::string& name) const;

    std::filesystem::path dir_;
    std::unique_ptr<test_support::TempWorkDir> workDir_;
    std::vector<dlg::test::MessageBoxRequest> boxes_;
};

class MainDlgTest : public TempDirTest {
protected:
    void TearDown() override;

    // Builds the dialog (the tables are read now) and shows it active.
    void Open();

    QWidget* Window() const;
    QWidget* Main(int id) const;
    QWidget* Page(int id) const;
    QLineEdit* PageEdit(int id) const;
    QCheckBox* PageCheck(int id) const;
    QComboBox* Combo(int id) const;
    QTabBar* Tabs() const;
    // Picks a tab as the user does, by a click on it.
    void ClickTab(int index);
    std::vector<std::string> EntriesUtf8(int comboId) const;

    std::unique_ptr<CMainDlg> dlg_;
};

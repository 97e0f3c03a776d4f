// The Qt window shows what the controls hold beyond the window's own texts: the progress bar's
// text over the bar, and the port list's tooltips as the procedures set them. Offscreen: nothing
// is drawn, the widgets are read back.
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <stdexcept>
#include <string>
#include <vector>

#include "qt/error_log.h"
#include "qt/window.h"
#include "ui/controls.h"

namespace r462xe {
namespace {

class WindowTexts : public ::testing::Test {
  protected:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }

    int argc_ = 1;
    char name_[16] = "window-tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
    QtErrorLog error_log_;
};

TEST_F(WindowTexts, PortListShowsTheTooltipsTheControlHolds) {
    Controls controls;
    QtWindow window(controls, {}, error_log_);
    controls.COM1.add_item("COM1  :Updating");
    controls.COM1.add_item("COM3");
    controls.COM1.set_list_index(0);
    const std::string update_mode =
        "COM1: /dev/ttyUSB0 - a meter in its update mode answered: choose this entry, then press "
        "\"Upload Firmware\" to update it.";
    const std::string silent =
        "COM3: /dev/ttyS0 - it opened, but nothing answered. Check that the meter is switched on "
        "and faces the cable.";
    const std::string held =
        "COM2: /dev/ttyUSB1 - it is in use by another program (Device or resource busy). Close "
        "that "
        "program, then press \"Auto Search COM Port\".";
    controls.COM1.set_item_tips({update_mode, silent});
    controls.COM1.set_tooltip(update_mode + "\n" + held);

    auto* list = window.findChild<QComboBox*>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->itemData(0, Qt::ToolTipRole).toString(), QString::fromStdString(update_mode));
    EXPECT_EQ(list->itemData(1, Qt::ToolTipRole).toString(), QString::fromStdString(silent));
    EXPECT_EQ(list->toolTip(), QString::fromStdString(update_mode + "\n" + held));

    // New tooltips with the entries unchanged (a port chosen is found to hold something else).
    const std::string meter =
        "COM3: /dev/ttyS0 - an R462xE meter answered (serial number SN55250001).";
    controls.COM1.set_item_tips({update_mode, meter});
    EXPECT_EQ(list->itemData(1, Qt::ToolTipRole).toString(), QString::fromStdString(meter));

    // The entries anew: each new entry has no tooltip until the procedures set one.
    controls.COM1.clear();
    controls.COM1.add_item("COM3  :SN55250001");
    EXPECT_EQ(list->itemData(0, Qt::ToolTipRole).toString(), QString());
}

TEST_F(WindowTexts, TheProgressBarShowsItsTextAndNothingWithoutOne) {
    Controls controls;
    QtWindow window(controls, {}, error_log_);
    auto* bar = window.findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isTextVisible());

    controls.ProgressBar1.set_value(22);
    controls.ProgressBar1.set_text("Block 23 of 60 - about 38 s left");
    EXPECT_TRUE(bar->isTextVisible());
    EXPECT_EQ(bar->text(), "Block 23 of 60 - about 38 s left");
    EXPECT_EQ(bar->value(), 22);
    EXPECT_EQ(bar->maximum(), 59);

    // A percent sign is the text's own, not the start of one of Qt's placeholders.
    controls.ProgressBar1.set_text("100% of %v");
    EXPECT_EQ(bar->text(), "100% of %v");

    controls.ProgressBar1.set_text("");
    EXPECT_FALSE(bar->isTextVisible());
    EXPECT_EQ(bar->value(), 22);
}

// A file or folder name reads as the file manager shows it: the procedures' texts hold it in UTF-8.
TEST_F(WindowTexts, NamesShowTheirOwnLetters) {
    struct Case {
        const char* name;
        std::string text;  // as the procedures hold it
        QString shown;     // as the window shows it
    };
    const std::vector<Case> cases = {
        {"Latin-1 letters", "COM3: /home/Jos\xC3\xA9/ttyUSB0 - it opened",
         QString::fromUtf16(u"COM3: /home/Jos\u00E9/ttyUSB0 - it opened")},
        {"Cyrillic and CJK letters",
         "COM3: /home/\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\xE6\x97\xA5/ttyUSB0 - it opened",
         QString::fromUtf16(u"COM3: /home/\u0418\u0432\u0430\u043D\u65E5/ttyUSB0 - it opened")},
        // A byte of the meter's, in a text as it came: its Latin-1 character.
        {"a meter's byte", "COM3  :SN5525000\xB5", QString::fromUtf16(u"COM3  :SN5525000\u00B5")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Controls controls;
        QtWindow window(controls, {}, error_log_);
        controls.COM1.add_item("COM3");
        controls.COM1.set_item_tips({c.text});
        controls.COM1.set_tooltip(c.text);
        controls.ProgressBar1.set_text(c.text);
        auto* list = window.findChild<QComboBox*>();
        auto* bar = window.findChild<QProgressBar*>();
        ASSERT_NE(list, nullptr);
        ASSERT_NE(bar, nullptr);
        // Compared in UTF-8, which a failure prints readably.
        const std::string shown = c.shown.toStdString();
        EXPECT_EQ(list->itemData(0, Qt::ToolTipRole).toString().toStdString(), shown);
        EXPECT_EQ(list->toolTip().toStdString(), shown);
        EXPECT_EQ(bar->text().toStdString(), shown);
    }
}

// A handler that fails ends, never the program, and the standard error tells it on one line after
// the program's name, as the Win32 program and the runner tell theirs.
TEST_F(WindowTexts, AFailingHandlerIsToldAfterTheProgramsName) {
    Controls controls;
    WindowHandlers handlers;
    handlers.command1_click = [] { throw std::runtime_error("the port is gone"); };
    QtWindow window(controls, handlers, error_log_);
    // The name outlives this application object: the tests after this one get theirs back.
    const QString test_program = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName("r462xe-fwupdate");

    QPushButton* search = nullptr;
    for (auto* button : window.findChildren<QPushButton*>())
        if (button->text() == "Auto Search COM Port" && button->isEnabled()) search = button;
    ASSERT_NE(search, nullptr);
    ::testing::internal::CaptureStderr();
    search->click();
    const std::string told = ::testing::internal::GetCapturedStderr();
    QCoreApplication::setApplicationName(test_program);
    EXPECT_EQ(told, "r462xe-fwupdate: Command1_Click: the port is gone\n");
}

}  // namespace
}  // namespace r462xe

// The program's message boxes as shown on screen.
#include "ui/dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace tvx::test {
namespace {

// Every Yes of the program's questions writes or erases: Enter, pressed before the question was
// read, answers No.
TEST(QtDialogsTest, EnterAnswersAQuestionNo) {
    ui::QtDialogs dialogs;
    bool sawBox = false;
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        press.stop();
        sawBox = true;
        QTest::keyClick(box, Qt::Key_Return);
    });
    press.start(10);
    const bool yes = dialogs.Ask(nullptr, QStringLiteral("Confirmation"),
                                 QStringLiteral("Are you sure you wish to erase the history log?"));
    ASSERT_TRUE(sawBox);
    EXPECT_FALSE(yes);
}

}  // namespace
}  // namespace tvx::test

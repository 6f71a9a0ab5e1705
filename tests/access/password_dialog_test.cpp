/*
 * Drives the password dialog through its fields, buttons and keys against a digest file in a
 * temporary folder. A script answers the dialog's warnings, yes/no questions and pauses, so no
 * real message box appears. Each Open builds a fresh store, a fresh script and a fresh dialog, so
 * a test must call Open before touching any control. A loop that reopens also starts each pass
 * with an empty record of prompts. Controls are found by object name, so renaming one in the
 * dialog breaks these lookups. Stored() reads the file after each step to show what the dialog
 * wrote.
 */
#include "access/password_dialog.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <deque>

#include "access/file_digest_store.h"
#include "access/password_digest.h"

namespace tvx {
namespace {

// The digest test pairs this text with the empty password; with no store file the dialog writes it
// whether or not the typed text is accepted, as the first test checks for every case.
const QString kEmptyDigest = "D41D8CD98F00B204E9800998ECF8427E";
// The digest test pairs this text with "abc"; storing it plays an existing password of abc.
const QString kAbcDigest = "900150983CD24FB0D6963F7D28E17F72";

// Answers the dialog's boxes from a script and keeps what they said.
struct ScriptedPrompts {
    // Texts handed to the warning box, in the order shown.
    std::vector<QString> warnings;
    std::vector<QString> questions;
    // Answers to questions, used front first; a question with none left fails the test and is
    // answered no.
    std::deque<bool> answers;
    // Durations the dialog asked to pause for; the callback only records them and does not wait.
    std::vector<std::chrono::milliseconds> pauses;

    // The lambdas capture this, so they point at the fixture's prompts_ member; Open reassigns
    // that member in place, which keeps the captured address valid for the new dialog.
    PasswordPrompts Prompts() {
        return {
            [this](QWidget*, const QString& text) { warnings.push_back(text); },
            [this](QWidget*, const QString& text) {
                questions.push_back(text);
                // EXPECT rather than ASSERT, because the lambda must still return a bool; the line
                // after it then answers the unscripted question with no.
                EXPECT_FALSE(answers.empty()) << "unexpected question: " << text.toStdString();
                if (answers.empty()) return false;
                const bool yes = answers.front();
                answers.pop_front();
                return yes;
            },
            [this](std::chrono::milliseconds time) { pauses.push_back(time); },
        };
    }
};

class PasswordDialogTest : public ::testing::Test {
  protected:
    // The file lives inside the temporary folder and goes away with it when the fixture ends.
    QString StorePath() const { return dir_.filePath("tarnovexa.digest"); }

    QByteArray Stored() const {
        QFile file(StorePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
    void Store(const QByteArray& content) {
        QFile file(StorePath());
        // ASSERT returns only from this helper; the calling test still goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // A dialog on screen (offscreen), active, so focus can be checked; one per program run.
    TTestPassword& Open(const QString& storePath = {}) {
        // An empty path means the fixture's own store file; tests pass another path to get a store
        // that cannot be written.
        store_ = std::make_unique<FileDigestStore>(storePath.isEmpty() ? StorePath() : storePath);
        // Reset before the dialog is built, so warnings, questions and answers from an earlier
        // Open in the same test do not carry over.
        prompts_ = ScriptedPrompts();
        // The version text given here comes back as "Software Version: 2.13" in VerLabel.
        dialog_ = std::make_unique<TTestPassword>(*store_, prompts_.Prompts(), "2.13");
        dialog_->show();
        QApplication::setActiveWindow(dialog_.get());
        // Focus checks need the dialog to be the active window, so the test waits for it rather
        // than assuming it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
        return *dialog_;
    }

    template <class T>
    T* Control(const char* name) const {
        // findChild searches all descendants by object name; a miss is reported with the name and
        // returned as null.
        T* control = dialog_->findChild<T*>(name);
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    QLineEdit* Edit(const char* name) const { return Control<QLineEdit>(name); }
    // keyClicks sends one key press per character, so the field's length limit and echo mode apply
    // as they would for a user.
    void Type(const char* name, const QString& text) { QTest::keyClicks(Edit(name), text); }
    void Click(const char* name) { Control<QPushButton>(name)->click(); }
    bool HasFocus(const char* name) const { return QApplication::focusWidget() == Edit(name); }
    // A hidden dialog counts as closed; accepting or rejecting it hides it.
    bool Closed() const { return !dialog_->isVisible(); }

    // Change Password with the current password, then the new and confirmed texts, then OK.
    void ChangeTo(const QString& current, const QString& fresh, const QString& confirmed) {
        Type("Password_Edit", current);
        Click("ChangePassword_Button");
        // ASSERT leaves only this helper, so the test's later checks still run on a dialog that is
        // not in change mode.
        ASSERT_TRUE(dialog_->InChangeMode());
        Type("NewPassword_Edit", fresh);
        Type("ConfirmPassword_Edit", confirmed);
        Click("OKButton");
    }

    // Declared first so it is destroyed last, after the dialog and the store that use files inside
    // it.
    QTemporaryDir dir_;
    std::unique_ptr<FileDigestStore> store_;
    // Declared before dialog_, so the dialog whose lambdas point here is destroyed first.
    ScriptedPrompts prompts_;
    std::unique_ptr<TTestPassword> dialog_;
};

TEST_F(PasswordDialogTest, FirstRunAcceptsTheEmptyPasswordAndStoresItsDigest) {
    struct Case {
        QString typed;
        bool accepted;
    };
    // A blank and an x are refused although no password was ever set: only the empty text matches
    // the empty digest of a first run.
    for (const Case& c : {Case{"", true}, Case{" ", false}, Case{"x", false}}) {
        QFile::remove(StorePath());
        Open();
        Type("Password_Edit", c.typed);
        Click("OKButton");
        EXPECT_EQ(dialog_->PasswordAccepted(), c.accepted) << '"' << c.typed.toStdString() << '"';
        EXPECT_EQ(Closed(), c.accepted);
        EXPECT_EQ(Stored(), kEmptyDigest.toLatin1());
    }
}

TEST_F(PasswordDialogTest, AWrongPasswordWarnsAndKeepsTheTextForAnotherTry) {
    Store(kAbcDigest.toLatin1());
    Open();
    Type("Password_Edit", "abd");
    Click("OKButton");
    // The same text goes to the warning box and to the ErrorMes label.
    EXPECT_EQ(prompts_.warnings, std::vector<QString>{"The password entered is incorrect"});
    EXPECT_EQ(Control<QLabel>("ErrorMes")->text(), "The password entered is incorrect");
    EXPECT_FALSE(Closed());
    EXPECT_FALSE(dialog_->PasswordAccepted());
    // The wrong text stays in the field so the user can edit it.
    EXPECT_EQ(Edit("Password_Edit")->text(), "abd");
    EXPECT_TRUE(HasFocus("Password_Edit"));

    // Any number of tries; the mended text gets in.
    QTest::keyClick(Edit("Password_Edit"), Qt::Key_Backspace);
    // After Backspace, "ab" plus "c" gives abc, which matches the stored digest.
    Type("Password_Edit", "c");
    Click("OKButton");
    EXPECT_TRUE(dialog_->PasswordAccepted());
    EXPECT_TRUE(Closed());
    // A successful check leaves the store file as it was.
    EXPECT_EQ(Stored(), kAbcDigest.toLatin1());
}

TEST_F(PasswordDialogTest, EnterInAFieldRunsOkExactlyOnce) {
    Store(kAbcDigest.toLatin1());
    Open();
    Type("Password_Edit", "wrong");
    QTest::keyClick(Edit("Password_Edit"), Qt::Key_Return);
    // One warning shows that Return ran the check a single time.
    EXPECT_EQ(prompts_.warnings.size(), 1u);

    Edit("Password_Edit")->clear();
    Type("Password_Edit", "abc");
    // Enter, the keypad key, takes the same path as Return.
    QTest::keyClick(Edit("Password_Edit"), Qt::Key_Enter);
    EXPECT_TRUE(dialog_->PasswordAccepted());
    EXPECT_TRUE(Closed());
}

TEST_F(PasswordDialogTest, ChangePasswordNeedsTheCurrentPassword) {
    Store(kAbcDigest.toLatin1());
    Open();
    // The digest depends on case, so ABC fails against the stored abc.
    Type("Password_Edit", "ABC");
    Click("ChangePassword_Button");
    EXPECT_EQ(prompts_.warnings, std::vector<QString>{"The password entered is incorrect"});
    EXPECT_FALSE(dialog_->InChangeMode());
    EXPECT_FALSE(Control<QGroupBox>("NewPW")->isVisible());
    EXPECT_TRUE(HasFocus("Password_Edit"));

    Edit("Password_Edit")->clear();
    Type("Password_Edit", "abc");
    Click("ChangePassword_Button");
    EXPECT_TRUE(dialog_->InChangeMode());
    EXPECT_TRUE(Control<QGroupBox>("NewPW")->isVisible());
    EXPECT_FALSE(Control<QLabel>("Label6")->isVisible());
    // Once the current password is verified, its field and the change button are disabled; only
    // the new and confirm fields take input.
    EXPECT_FALSE(Edit("Password_Edit")->isEnabled());
    EXPECT_FALSE(Control<QPushButton>("ChangePassword_Button")->isEnabled());
    EXPECT_TRUE(Edit("NewPassword_Edit")->isEnabled());
    EXPECT_TRUE(Edit("ConfirmPassword_Edit")->isEnabled());
    EXPECT_TRUE(HasFocus("NewPassword_Edit"));
    EXPECT_FALSE(Closed());
}

TEST_F(PasswordDialogTest, ANewPasswordLetsTheUserInAndHoldsOnTheNextStart) {
    Open();
    // With no store file the current password is empty, so an empty entry unlocks change mode.
    ChangeTo("", "abc", "abc");
    EXPECT_TRUE(dialog_->PasswordAccepted());
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(prompts_.warnings.empty());
    EXPECT_EQ(Stored(), kAbcDigest.toLatin1());

    struct Case {
        QString typed;
        bool accepted;
    };
    // Each Open builds a new dialog and store on the same file, so these checks run against the
    // new digest as it lies on disk.
    for (const Case& c : {Case{"abc", true}, Case{"ABC", false}, Case{"", false}}) {
        Open();
        Type("Password_Edit", c.typed);
        Click("OKButton");
        EXPECT_EQ(dialog_->PasswordAccepted(), c.accepted) << c.typed.toStdString();
    }
}

TEST_F(PasswordDialogTest, NewAndConfirmedTextsThatDifferAreRefusedAndEmptied) {
    Open();
    // Texts that differ only in case still count as different.
    ChangeTo("", "abc", "ABC");
    EXPECT_EQ(prompts_.warnings,
              std::vector<QString>{"The New Password entered is different form the Confirmed "
                                   "Password.  Please try again"});
    EXPECT_EQ(Control<QLabel>("ErrorMes")->text(), prompts_.warnings.front());
    EXPECT_TRUE(Edit("NewPassword_Edit")->text().isEmpty());
    EXPECT_TRUE(Edit("ConfirmPassword_Edit")->text().isEmpty());
    EXPECT_TRUE(HasFocus("NewPassword_Edit"));
    EXPECT_TRUE(dialog_->InChangeMode());
    EXPECT_FALSE(Closed());
    // The store holds only the empty digest of the first run; the refused pair wrote nothing.
    EXPECT_EQ(Stored(), kEmptyDigest.toLatin1());
}

TEST_F(PasswordDialogTest, AnEmptyNewPasswordIsSetOnlyWhenTheUserSaysYes) {
    for (const bool yes : {false, true}) {
        Store(kAbcDigest.toLatin1());
        Open();
        // Set after Open, because Open resets the script.
        prompts_.answers = {yes};
        ChangeTo("abc", "", "");
        EXPECT_EQ(prompts_.questions, std::vector<QString>{"The New Password is empty.  Do you "
                                                           "wish to have an empty Password."});
        EXPECT_EQ(dialog_->PasswordAccepted(), yes);
        EXPECT_EQ(Closed(), yes);
        // Answering no keeps abc, while answering yes writes the empty digest and closes the
        // dialog.
        EXPECT_EQ(Stored(), (yes ? kEmptyDigest : kAbcDigest).toLatin1());
        if (!yes) {
            EXPECT_TRUE(dialog_->InChangeMode());
            EXPECT_TRUE(HasFocus("NewPassword_Edit"));
        }
    }
}

TEST_F(PasswordDialogTest, EveryWayOutButOkRefusesAndLeavesTheStoreAlone) {
    using Leave = std::function<void(TTestPassword&)>;
    const std::pair<const char*, Leave> ways[] = {
        {"Cancel", [this](TTestPassword&) { Click("CancelButton"); }},
        {"Escape",
         [this](TTestPassword&) { QTest::keyClick(Edit("NewPassword_Edit"), Qt::Key_Escape); }},
        {"window closed", [](TTestPassword& dialog) { dialog.close(); }},
    };
    for (const auto& [name, leave] : ways) {
        Store(kAbcDigest.toLatin1());
        Open();
        Type("Password_Edit", "abc");
        Click("ChangePassword_Button");
        Type("NewPassword_Edit", "new");
        Type("ConfirmPassword_Edit", "new");
        leave(*dialog_);
        EXPECT_TRUE(Closed()) << name;
        EXPECT_FALSE(dialog_->PasswordAccepted()) << name;
        EXPECT_EQ(dialog_->result(), QDialog::Rejected) << name;
        EXPECT_EQ(Stored(), kAbcDigest.toLatin1()) << name;
        // Each way out that is not OK asks for kClosePause exactly once.
        EXPECT_EQ(prompts_.pauses, std::vector{TTestPassword::kClosePause}) << name;
    }
}

TEST_F(PasswordDialogTest, FieldsTakeThirtyCharactersAndAllThirtyAreHashed) {
    const QString thirty = "abcdefghij0123456789ABCDEFGHIJ";
    Open();
    // The extra K is dropped by the 30-character limit of the field.
    ChangeTo("", thirty + "K", thirty + "K");
    EXPECT_EQ(Edit("NewPassword_Edit")->text(), thirty);
    EXPECT_EQ(Stored(), PasswordDigest(thirty).toLatin1());
    // The digest matches all 30 characters and differs from that of the first 29, so no character
    // is cut off before hashing.
    EXPECT_NE(Stored(), PasswordDigest(thirty.left(29)).toLatin1());

    Open();
    Type("Password_Edit", thirty + "K");
    EXPECT_EQ(Edit("Password_Edit")->text(), thirty);
    Click("OKButton");
    EXPECT_TRUE(dialog_->PasswordAccepted());
}

TEST_F(PasswordDialogTest, PasswordFieldsShowStars) {
    Open();
    for (const char* name : {"Password_Edit", "NewPassword_Edit", "ConfirmPassword_Edit"}) {
        QLineEdit* edit = Edit(name);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password) << name;
        // The style hint gives the mask character the field draws; the test requires a star rather
        // than the style's default.
        EXPECT_EQ(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit),
                  '*')
            << name;
    }
}

// What a screen reader says on entering each field: its caption, which also labels it.
TEST_F(PasswordDialogTest, EachFieldIsNamedAndLabelledByItsCaption) {
    Open();
    Click("ChangePassword_Button");  // the empty password of a first run: the new fields show
    ASSERT_TRUE(dialog_->InChangeMode());
    const std::pair<const char*, const char*> fields[] = {{"Password_Edit", "Label1"},
                                                          {"NewPassword_Edit", "Label2"},
                                                          {"ConfirmPassword_Edit", "Label3"}};
    for (const auto& [field, caption] : fields) {
        // The interfaces are what an accessibility client sees for the field and for its caption.
        QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(Edit(field));
        QAccessibleInterface* label =
            QAccessible::queryAccessibleInterface(Control<QLabel>(caption));
        ASSERT_TRUE(edit != nullptr && label != nullptr) << field;
        EXPECT_EQ(edit->text(QAccessible::Name), Control<QLabel>(caption)->text()) << field;
        bool labelled = false;
        // Any Label relation whose object is the caption counts.
        for (const auto& [other, relation] : edit->relations(QAccessible::Label))
            labelled = labelled || other->object() == label->object();
        EXPECT_TRUE(labelled) << field;
    }
    EXPECT_EQ(Control<QLabel>("Label1")->text(), "Enter Password:");
    EXPECT_EQ(Control<QLabel>("Label2")->text(), "New Password:");
    EXPECT_EQ(Control<QLabel>("Label3")->text(), "Confirm Password:");
}

TEST_F(PasswordDialogTest, ShowsTheVersionItWasGiven) {
    Open();
    EXPECT_EQ(Control<QLabel>("VerLabel")->text(), "Software Version: 2.13");
}

TEST_F(PasswordDialogTest, AStoreThatCannotBeWrittenDoesNotLockOutAFirstRun) {
    // A file where the store's folder belongs: not even root can write the store.
    Store("x");
    // Store("x") made the store path a regular file, so this path names a child of a file.
    const QString unwritable = StorePath() + "/tarnovexa.digest";
    // Even with no writable store, the empty entry is accepted, and x is refused with one warning.
    for (const auto& [typed, accepted] : {std::pair{"", true}, std::pair{"x", false}}) {
        Open(unwritable);
        Type("Password_Edit", typed);
        Click("OKButton");
        EXPECT_EQ(dialog_->PasswordAccepted(), accepted) << typed;
        EXPECT_EQ(prompts_.warnings.size(), accepted ? 0u : 1u) << typed;
    }
}

TEST_F(PasswordDialogTest, ANewPasswordTheStoreRefusesIsReportedAndTheDialogStaysOpen) {
    Store("x");
    const QString unwritable = StorePath() + "/tarnovexa.digest";
    Open(unwritable);
    ChangeTo("", "abc", "abc");
    ASSERT_EQ(prompts_.warnings.size(), 1u);
    const QString warning = prompts_.warnings.front();
    // The path appears with the platform's separators; startsWith leaves room for a reason after
    // it.
    EXPECT_TRUE(warning.startsWith("The new password cannot be stored in " +
                                   QDir::toNativeSeparators(unwritable)))
        << warning.toStdString();
    EXPECT_EQ(Control<QLabel>("ErrorMes")->text(), warning);
    EXPECT_FALSE(Closed());
    EXPECT_FALSE(dialog_->PasswordAccepted());
    EXPECT_TRUE(dialog_->InChangeMode());
    EXPECT_TRUE(HasFocus("NewPassword_Edit"));
}

TEST_F(PasswordDialogTest, ADamagedStoreIsReportedAsSuchAndNeverRewritten) {
    struct Case {
        QByteArray content;
        const char* warningStart;
    };
    // Lower-case hex and 31 digits count as damage too, since only 32 upper-case hex digits form a
    // digest text.
    const Case cases[] = {
        {"garbage", "The stored password in "},
        {kAbcDigest.toLower().toLatin1(), "The stored password in "},
        {kAbcDigest.left(31).toLatin1(), "The stored password in "},
    };
    for (const Case& c : cases) {
        Store(c.content);
        Open();
        Type("Password_Edit", "abc");
        Click("OKButton");
        // Both OK and Change Password warn, giving two warnings, and neither grants access nor
        // opens change mode.
        Click("ChangePassword_Button");
        ASSERT_EQ(prompts_.warnings.size(), 2u) << c.content.toStdString();
        EXPECT_TRUE(prompts_.warnings[0].startsWith(c.warningStart));
        EXPECT_TRUE(prompts_.warnings[0].endsWith("is damaged: it is not a password digest"));
        EXPECT_FALSE(dialog_->PasswordAccepted());
        EXPECT_FALSE(dialog_->InChangeMode());
        // The damaged content is left byte for byte.
        EXPECT_EQ(Stored(), c.content);
    }

    // A folder where the store file belongs cannot be read at all.
    QFile::remove(StorePath());
    // A folder at the store path makes the read fail outright, with a different message.
    QDir().mkpath(StorePath());
    Open();
    Click("OKButton");
    ASSERT_EQ(prompts_.warnings.size(), 1u);
    EXPECT_TRUE(prompts_.warnings[0].startsWith("The stored password cannot be read from "));
    EXPECT_FALSE(dialog_->PasswordAccepted());
}

}  // namespace
}  // namespace tvx

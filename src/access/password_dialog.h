#pragma once

#include <QDialog>

#include "access/password_prompts.h"
#include "access/stored_password.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStyle;

namespace tvx {

class DigestStore;

// The password gate before the main window. Checking: OK accepts the password whose digest is
// stored. Change Password, with that password typed, switches to changing: OK then stores the
// digest of the new password and lets the user in. Cancel, Escape or closing the window refuses.
class TTestPassword : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kMaxPasswordLength = 30;
    static constexpr std::chrono::milliseconds kClosePause{500};

    static inline const QString kIncorrectText =
        QStringLiteral("The password entered is incorrect");
    static inline const QString kMismatchText = QStringLiteral(
        "The New Password entered is different form the Confirmed Password.  Please try again");
    static inline const QString kEmptyQuestionText =
        QStringLiteral("The New Password is empty.  Do you wish to have an empty Password.");

    // versionText is the program's major.minor+release ("2.13" for 2.1.3.45).
    TTestPassword(DigestStore& store, PasswordPrompts prompts, const QString& versionText,
                  QWidget* parent = nullptr);

    // What the start-up reads once the dialog has returned: the password was accepted or a new
    // one was set.
    bool PasswordAccepted() const { return accepted_; }
    bool InChangeMode() const { return changeMode_; }

    void OKButtonClick();
    void ChangePassword_ButtonClick();
    void CancelButtonClick();

  protected:
    // Every way of closing ends here (OK, Cancel, Escape, the window's close button).
    void done(int result) override;

  private:
    void BuildControls();
    void FormCreate(const QString& versionText);
    void LeaveChangeMode();
    void EnterChangeMode();
    // The digest in force, or a warning shown and false.
    bool LoadDigest(QString& digest);
    bool CurrentPasswordMatches();
    void CheckPassword();
    void SetNewPassword();
    void Warn(const QString& text);

    StoredPassword password_;
    PasswordPrompts prompts_;
    QStyle* starStyle_ = nullptr;
    bool accepted_ = false;
    bool changeMode_ = false;

    QLabel* VerLabel = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* ErrorMes = nullptr;
    QLineEdit* Password_Edit = nullptr;
    QGroupBox* NewPW = nullptr;
    QLineEdit* NewPassword_Edit = nullptr;
    QLineEdit* ConfirmPassword_Edit = nullptr;
    QPushButton* ChangePassword_Button = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* OKButton = nullptr;
};

}  // namespace tvx

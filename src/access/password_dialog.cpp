/*
 * Builds the fixed-size password dialog by hand and runs it in two modes. In checking mode OK
 * compares the digest of the typed password with the stored one; in changing mode OK stores a new
 * digest. changeMode_ picks the branch on each OK press, and accepted_ records the outcome for the
 * caller. Every close passes through done(), which pauses through the injected prompts, and every
 * warning goes to both the inline label and a message box.
 */
#include "access/password_dialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <algorithm>

#include "access/password_digest.h"
#include "access/password_pictures.h"

namespace tvx {

namespace {

// The dialog's fixed client area in pixels; the picture band fills its top 105 rows.
constexpr QSize kClientSize(452, 310);
// Label5 starts at x 160, so the title at x 8 may take up to 144 pixels and end at 152.
constexpr int kTitleWidth = 144;  // Label4 ends before Label5 begins

// Password fields show a '*' for every character, whatever the platform's style draws.
class StarPasswordStyle : public QProxyStyle {
  public:
    // Answering '*' for the password-character hint makes every field with this style echo stars.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Makes a child label at a fixed position, with a font sized in pixels rather than points, then
// shrinks the label to fit its text.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QPoint at,
                  int pixelHeight, bool bold = false) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    label->setFont(font);
    label->move(at);
    label->adjustSize();
    return label;
}

// The title must end before the subtitle begins; a wide font is narrowed to fit, not cut off.
void FitWidth(QLabel* label, int width) {
    if (label->width() <= width) return;
    QFont font = label->font();
    // Stretch is a percentage of the normal width. A 180-pixel title and a width of 144 give
    // 100*144/180 = 80. The floor of 50 means a very wide font can still run past the width.
    font.setStretch(std::max(50, 100 * width / label->width()));
    label->setFont(font);
    label->adjustSize();
}

// The length limit caps typed passwords at kMaxPasswordLength characters. The shared style is
// passed in; this function does not own it.
QLineEdit* MakePasswordEdit(QWidget* parent, const char* name, QRect geometry, QStyle* style) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(geometry);
    edit->setMaxLength(TTestPassword::kMaxPasswordLength);
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyle(style);
    return edit;
}

// The given geometry is only ever widened to the button's size hint; height and position stay as
// given.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // A style with wide padding or a wide font still shows the whole caption.
    geometry.setWidth(std::max(geometry.width(), button->sizeHint().width()));
    button->setGeometry(geometry);
    return button;
}

}  // namespace

// The controls are built before FormCreate, which writes to VerLabel and the edit fields.
TTestPassword::TTestPassword(DigestStore& store, PasswordPrompts prompts,
                             const QString& versionText, QWidget* parent)
    : QDialog(parent), password_(store), prompts_(std::move(prompts)) {
    BuildControls();
    FormCreate(versionText);
}

void TTestPassword::BuildControls() {
    setObjectName("TTestPassword");
    setWindowTitle(QStringLiteral("Tarnovexa - Password"));
    // Only the system menu and its close button: no help, minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The controls are placed at absolute coordinates, so the size is fixed to keep them where
    // they are drawn.
    setFixedSize(kClientSize);
    // A white window background; autofill is needed for the palette colour to be painted at all.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    // The pictures are added first so that every control created later is stacked above them.
    AddPasswordPictures(this);

    QLabel* title = MakeLabel(this, "Label4", QStringLiteral("Tarnovexa"), {8, 108}, 32, true);
    FitWidth(title, kTitleWidth);
    MakeLabel(this, "Label5", QStringLiteral("Sondrelix Calibration Software"), {160, 121}, 19);
    QLabel* enterCaption =
        MakeLabel(this, "Label1", QStringLiteral("Enter Password:"), {61, 168}, 13);

    // Parented to the dialog so it is deleted with it, since QWidget::setStyle does not take
    // ownership of the style.
    starStyle_ = new StarPasswordStyle;
    starStyle_->setParent(this);
    Password_Edit = MakePasswordEdit(this, "Password_Edit", {168, 165, 225, 21}, starStyle_);
    // Each caption is its field's buddy: assistive tools name the field by it.
    enterCaption->setBuddy(Password_Edit);

    // Empty until FormCreate writes the version into it.
    VerLabel = MakeLabel(this, "VerLabel", QString(), {56, 199}, 12, true);
    Label6 = MakeLabel(this, "Label6",
                       QStringLiteral("This program changes the configuration and calibration "
                                      "of a measurement system. It is meant for trained service "
                                      "staff only."),
                       {56, 216}, 11);
    Label6->setWordWrap(true);
    // Word wrap needs a set width; 216 + 49 = 265 keeps the notice above the buttons at y 271.
    Label6->resize(356, 49);
    Label6->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    ErrorMes = new QLabel(this);
    ErrorMes->setObjectName("ErrorMes");
    ErrorMes->setGeometry(10, 236, 433, 32);
    ErrorMes->hide();

    // Laid over the password field, which it hides while a new password is typed.
    NewPW = new QGroupBox(this);
    NewPW->setObjectName("NewPW");
    // Spans y 160 to 241, covering the password field at y 165 and the top of the notice at y 216.
    NewPW->setGeometry(34, 160, 384, 81);
    NewPW->setAutoFillBackground(true);
    QLabel* newCaption = MakeLabel(NewPW, "Label2", QStringLiteral("New Password:"), {9, 22}, 12);
    QLabel* confirmCaption =
        MakeLabel(NewPW, "Label3", QStringLiteral("Confirm Password:"), {9, 49}, 12);
    NewPassword_Edit = MakePasswordEdit(NewPW, "NewPassword_Edit", {129, 17, 232, 21}, starStyle_);
    ConfirmPassword_Edit =
        MakePasswordEdit(NewPW, "ConfirmPassword_Edit", {129, 49, 232, 21}, starStyle_);
    newCaption->setBuddy(NewPassword_Edit);
    confirmCaption->setBuddy(ConfirmPassword_Edit);
    // Hidden until EnterChangeMode shows it.
    NewPW->hide();

    ChangePassword_Button = MakeButton(this, "ChangePassword_Button",
                                       QStringLiteral("Change &Password"), {17, 271, 100, 28});
    CancelButton = MakeButton(this, "CancelButton", QStringLiteral("&Cancel"), {277, 271, 75, 28});
    OKButton = MakeButton(this, "OKButton", QStringLiteral("&OK"), {358, 271, 75, 28});
    // Enter in any field presses OK; Escape is the dialog's own reject.
    OKButton->setDefault(true);

    connect(OKButton, &QPushButton::clicked, this, &TTestPassword::OKButtonClick);
    connect(ChangePassword_Button, &QPushButton::clicked, this,
            &TTestPassword::ChangePassword_ButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TTestPassword::CancelButtonClick);

    // The tab chain follows reading order; Qt skips disabled fields when moving focus.
    setTabOrder(Password_Edit, NewPassword_Edit);
    setTabOrder(NewPassword_Edit, ConfirmPassword_Edit);
    setTabOrder(ConfirmPassword_Edit, ChangePassword_Button);
    setTabOrder(ChangePassword_Button, CancelButton);
    setTabOrder(CancelButton, OKButton);
    Password_Edit->setFocus();
}

void TTestPassword::FormCreate(const QString& versionText) {
    VerLabel->setText(QStringLiteral("Software Version: ") + versionText);
    VerLabel->adjustSize();
    // Starts in checking mode with the new-password fields disabled.
    LeaveChangeMode();
    accepted_ = false;
}

// Disables the new-password fields but neither hides their group nor re-enables Password_Edit;
// FormCreate calls it while the group is still hidden.
void TTestPassword::LeaveChangeMode() {
    NewPassword_Edit->setEnabled(false);
    ConfirmPassword_Edit->setEnabled(false);
    ChangePassword_Button->setEnabled(true);
    changeMode_ = false;
}

// Shows the new-password group above the checking field and the notice, and disables the
// current-password field, whose text has just been checked.
void TTestPassword::EnterChangeMode() {
    NewPW->show();
    NewPW->raise();
    Label6->hide();
    NewPassword_Edit->setEnabled(true);
    ConfirmPassword_Edit->setEnabled(true);
    ChangePassword_Button->setEnabled(false);
    Password_Edit->setEnabled(false);
    NewPassword_Edit->setFocus();
    changeMode_ = true;
}

// Both the OK button and Enter arrive here; the current mode decides whether to check or to store.
void TTestPassword::OKButtonClick() {
    if (changeMode_)
        SetNewPassword();
    else
        CheckPassword();
}

// The typed current password must match before changing is allowed; on a mismatch Warn runs and
// the dialog stays in checking mode.
void TTestPassword::ChangePassword_ButtonClick() {
    if (CurrentPasswordMatches()) EnterChangeMode();
}

void TTestPassword::CancelButtonClick() {
    accepted_ = false;
    reject();
}

// The pause runs before every close, accepted or not; tests can supply a pause that returns at
// once.
void TTestPassword::done(int result) {
    prompts_.pause(kClosePause);
    QDialog::done(result);
}

bool TTestPassword::LoadDigest(QString& digest) {
    const StoredPassword::Loaded loaded = password_.Load();
    if (!loaded.ok) {
        Warn(loaded.problem);
        return false;
    }
    digest = loaded.digest;
    return true;
}

bool TTestPassword::CurrentPasswordMatches() {
    QString stored;
    if (LoadDigest(stored)) {
        // An exact text comparison: PasswordDigest writes upper-case hex, and Load accepts only
        // stored text that passes IsDigestText, so both sides use the same spelling.
        if (PasswordDigest(Password_Edit->text()) == stored) return true;
        Warn(kIncorrectText);
    }
    // The typed text stays, so a slip can be mended rather than typed again.
    Password_Edit->setFocus();
    return false;
}

void TTestPassword::CheckPassword() {
    if (!CurrentPasswordMatches()) return;
    accepted_ = true;
    accept();
}

void TTestPassword::SetNewPassword() {
    // On a mismatch both new fields are emptied, so the pair is typed again from the start.
    if (NewPassword_Edit->text() != ConfirmPassword_Edit->text()) {
        Warn(kMismatchText);
        NewPassword_Edit->setFocus();
        NewPassword_Edit->clear();
        ConfirmPassword_Edit->clear();
        return;
    }
    // An empty new password needs an explicit Yes; No returns to the new field with nothing
    // stored.
    if (NewPassword_Edit->text().isEmpty() && !prompts_.confirm(this, kEmptyQuestionText)) {
        NewPassword_Edit->setFocus();
        return;
    }
    // Both fields are equal by now, so the confirm text is the new password.
    const QString problem = password_.Set(ConfirmPassword_Edit->text());
    if (!problem.isEmpty()) {
        // The password in force is unchanged; the user may try again or cancel.
        Warn(problem);
        NewPassword_Edit->setFocus();
        return;
    }
    // Setting a new password also lets the user in.
    accepted_ = true;
    accept();
}

// Sets the inline label and then opens the injected warning box.
void TTestPassword::Warn(const QString& text) {
    ErrorMes->setText(text);
    prompts_.warning(this, text);
}

}  // namespace tvx

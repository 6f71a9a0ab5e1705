/*
 * Builds the fixed-size about dialog by hand: a white 286 by 145 window with a drawn logo at the
 * top left, three centred text labels and an underlined web link in the column right of the logo,
 * and an OK button that accepts the dialog. The version label starts empty; FormCreate, called
 * last by the constructor, fills it and keeps the version text that VersionText returns. Releasing
 * the mouse on the link opens the web address through the desktop's handler.
 */
#include "about/about_box.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <functional>

#include "about/product_logo.h"
#include "about/version_info.h"

namespace tvx::about {

namespace {

// Client size in pixels; the dialog is fixed to it and the text column's width follows from it.
constexpr int kClientWidth = 286;
constexpr int kClientHeight = 145;
// Labels start 8 px left of this and are kClientWidth - kTextLeft wide: here from x 64 to x 278.
constexpr int kTextLeft = 72;

// Sizes are in pixels, not points, so the text fits the fixed pixel layout.
QFont ArialPixels(int pixels, bool bold = false, bool italic = false) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// A label centred in the space right of the logo; as wide as that space, so the text is never
// cut whatever the font's width on this system.
QLabel* TextLabel(QWidget* parent, const char* name, const QString& text, const QFont& font,
                  int top) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    label->setAttribute(Qt::WA_TranslucentBackground);
    // Two pixels over the font's line height: a font 14 px high gives a label 16 px high.
    const int height = QFontMetrics(font).height() + 2;
    label->setGeometry(kTextLeft - 8, top, kClientWidth - kTextLeft, height);
    return label;
}

// A label that opens its address when clicked.
class LinkLabel final : public QLabel {
  public:
    using QLabel::QLabel;
    std::function<void()> onClick;

  protected:
    // The base handler runs first; onClick then fires on each release the label receives, for any
    // button, and only if it is set.
    void mouseReleaseEvent(QMouseEvent* event) override {
        QLabel::mouseReleaseEvent(event);
        if (onClick) onClick();
    }
};

}  // namespace

TAboutDlg::TAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutDlg"));
    setWindowTitle(QStringLiteral("About Tarnovexa"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    // The negative offsets push the 70 by 50 logo slightly past the top left corner.
    image->setGeometry(-1, -3, 70, 50);
    image->setPixmap(ProductLogo(QSize(70, 50)));
    image->setAccessibleName(QStringLiteral("Tarnovexa logo"));

    TextLabel(this, "Label1", QStringLiteral("Tarnovexa"), ArialPixels(24, true, true), 9);
    // Kept so FormCreate can write the version once the label exists.
    version_ = TextLabel(this, "Version", QString(), ArialPixels(12, true), 38);
    TextLabel(this, "Label2", QStringLiteral("Service tool for the Sondrelix controller"),
              ArialPixels(11), 56);

    auto* web = new LinkLabel(QString::fromLatin1(kWebAddress), this);
    web->setObjectName(QStringLiteral("WebLabel"));
    QFont webFont = ArialPixels(11);
    webFont.setUnderline(true);
    web->setFont(webFont);
    web->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    QPalette blue = web->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    web->setPalette(blue);
    web->setCursor(Qt::PointingHandCursor);
    web->setGeometry(kTextLeft - 8, 72, kClientWidth - kTextLeft,
                     QFontMetrics(webFont).height() + 2);
    web->setAccessibleDescription(QStringLiteral("Opens the maker's web site"));
    // Captures `this`; the label is the dialog's child and is deleted with it, so the capture
    // never outlives the dialog.
    web->onClick = [this] { WebLabelClick(); };

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BitBtn2"));
    ok->setGeometry(106, 112, 75, 25);
    // Default button, so Enter closes the dialog through accept.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // Must follow the creation of version_, which it writes into.
    FormCreate();
}

void TAboutDlg::FormCreate() {
    const GetApplicationFileVersionInfo info;
    versionText_ = info.VersionText();
    // The leading space and the three-space gap before "Build:" are part of the label text.
    version_->setText(QStringLiteral(" Version: ") + versionText_ + QStringLiteral("   Build: ") +
                      info.Build());
}

void TAboutDlg::WebLabelClick() {
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(kWebAddress)));
}

}  // namespace tvx::about

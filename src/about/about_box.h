#pragma once

#include <QDialog>

class QLabel;

namespace tvx::about {

// The about box: product name, version and build of this program, and the maker's web site.
// Created once with the main window; closing it only hides it.
class TAboutDlg : public QDialog {
    Q_OBJECT

  public:
    // Where WebLabel leads: the maker's web site.
    static constexpr const char* kWebAddress = "https://www.ostrel.example/sondrelix";

    explicit TAboutDlg(QWidget* parent = nullptr);

    // The version text of the Version label's " Version: 3.04" (major.minor release).
    const QString& VersionText() const { return versionText_; }

  private:
    void FormCreate();
    void WebLabelClick();

    QLabel* version_ = nullptr;
    QString versionText_;
};

}  // namespace tvx::about

/*
 * Finds the manual's text file and shows it in a non-modal window. FindHelpFile tries the working
 * folder, then the program's folder when it differs, then the installed help folder when it
 * exists; it returns the first path that holds the file and records each folder it tried.
 * THelpView lays a read-only text area above a Close button that only hides the window. LoadFile
 * puts the file's text in the area, then sets a tab stop from that text so terms and meanings line
 * up.
 */
#include "about/help_viewer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <algorithm>

namespace tvx::about {

QString FindHelpFile(QStringList* searched) {
    QStringList folders{QDir::currentPath()};
    // Without an application object only the working folder is searched.
    if (QCoreApplication::instance() != nullptr) {
        const QString programFolder = QCoreApplication::applicationDirPath();
        // Compared as file info, so one folder reached by two spellings is searched once.
        if (QFileInfo(programFolder) != QFileInfo(folders.front())) folders << programFolder;
        const QString installed = QDir::cleanPath(
            QDir(programFolder).filePath(QString::fromLatin1(kInstalledHelpFolder)));
        if (QFileInfo::exists(installed)) folders << installed;
    }
    for (const QString& folder : folders) {
        if (searched != nullptr) searched->append(QDir::toNativeSeparators(folder));
        const QString path = QDir(folder).filePath(QString::fromLatin1(kHelpFileName));
        if (QFileInfo::exists(path)) return path;
    }
    // Empty when no folder holds the file.
    return {};
}

THelpView::THelpView(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("HelpView"));
    setWindowTitle(QStringLiteral("Help"));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);

    helpFile_ = new QPlainTextEdit(this);
    helpFile_->setObjectName(QStringLiteral("HelpFile"));
    helpFile_->setReadOnly(true);
    helpFile_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    helpFile_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(19);
    helpFile_->setFont(font);
    helpFile_->setAccessibleName(QStringLiteral("Manual"));

    close_ = new QPushButton(QStringLiteral("&Close"), this);
    close_->setObjectName(QStringLiteral("CloseBnt"));
    close_->setDefault(true);
    connect(close_, &QPushButton::clicked, this, &THelpView::CloseBntClick);

    setMinimumSize(500, 400);
    resize(732, 481);
}

void THelpView::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The memo fills the window above the button row; the button keeps to the bottom right.
    helpFile_->setGeometry(0, 0, width(), height() - kButtonRow);
    // A 75 by 25 button whose right and bottom edges sit 13 px inside the window's.
    close_->setGeometry(width() - 88, height() - 38, 75, 25);
}

bool THelpView::LoadFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error != nullptr) *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    // A read error after a successful open is reported too, and the shown text stays as it was.
    if (file.error() != QFileDevice::NoError) {
        if (error != nullptr) *error = file.errorString();
        return false;
    }
    // The bytes are taken as UTF-8.
    const QString text = QString::fromUtf8(bytes);
    helpFile_->setPlainText(text);
    AlignColumns(text);
    return true;
}

void THelpView::AlignColumns(const QString& text) {
    // The manual's tables put a TAB between a term and what it means, and start each further
    // line of the meaning with one: the tab stop is set just beyond the widest term, so the
    // meanings line up in a proportional font, whatever the font's widths.
    const QFontMetricsF metrics(helpFile_->font());
    qreal widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // Lines without a tab, and continuation lines whose tab is at index 0, do not count toward
        // the widest term.
        if (tab > 0) widest = std::max(widest, metrics.horizontalAdvance(line.left(tab)));
    }
    // Two space widths of gap: a widest term of 120 px with 5 px spaces puts the stop at 130 px.
    helpFile_->setTabStopDistance(widest + 2 * metrics.horizontalAdvance(QLatin1Char(' ')));
}

void THelpView::CloseBntClick() { hide(); }

}  // namespace tvx::about

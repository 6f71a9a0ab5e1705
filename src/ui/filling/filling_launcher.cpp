/*
 * Guards and opens the calibration by filling. Open refuses while a calibration file is open or
 * the link is not ready, asks for a compartment when the one given is not among those the
 * catalogue counts, then opens or resumes the session file and shows one window-modal dialog held
 * in a guarded pointer. OfferUnfinished, run after reads, looks up sessions left unfinished for
 * the vehicle read and asks about them later from the event loop, once per vehicle. The callback
 * given is called when the window finishes.
 */
#include "ui/filling/filling_launcher.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "data/element_ids.h"
#include "data/value_codec.h"
#include "edit/filling_points_file.h"
#include "link/data_manager_thread.h"
#include "ui/application_title.h"
#include "ui/dialogs.h"
#include "ui/text.h"

namespace tvx::ui {

namespace {
const QString kCaption = QStringLiteral("Calibrate by filling");
}  // namespace

FillingLauncher::FillingLauncher(FillingLink link, Dialogs& dialogs, std::filesystem::path folder,
                                 QWidget& parent, std::function<void()> closed)
    : link_(std::move(link)),
      dialogs_(dialogs),
      folder_(std::move(folder)),
      parent_(parent),
      closed_(std::move(closed)) {}

void FillingLauncher::Attach(QMenu& menu, QPushButton& button,
                             std::function<std::uint8_t()> shown) {
    QAction* item = menu.addAction(QStringLiteral("Calibrate &by filling..."));
    item->setObjectName(QStringLiteral("CalibrateByFillingItem"));
    // shown is called at each click, so the compartment is the one on screen then, not when the
    // menu was attached.
    connect(item, &QAction::triggered, this, [this, shown] { Open(shown()); });
    connect(&button, &QPushButton::clicked, this, [this, shown] { Open(shown()); });
}

std::string FillingLauncher::Vehicle() const {
    return link_.thread.WithCatalogue(
        [](ElementHead& head) { return Trim(head.RawText(id::kVehicleId, 0)); });
}

void FillingLauncher::Open(std::uint8_t compartment) {
    // window_ is a QPointer, so it turns null once the window has deleted itself on close; until
    // then a second Open only raises the open one.
    if (window_ != nullptr) {
        window_->raise();
        window_->activateWindow();
        return;
    }
    if (link_.elsewhere()) {
        dialogs_.Warning(&parent_, QStringLiteral("A calibration by filling works on the "
                                                  "Sondrelix, not on a calibration file: close "
                                                  "the file first."));
        return;
    }
    if (!link_.thread.Ready()) {
        dialogs_.Warning(&parent_, QStringLiteral("A calibration by filling reads the level from "
                                                  "the Sondrelix: connect to it first."));
        return;
    }
    const int count = link_.thread.WithCatalogue([](ElementHead& head) {
        return ParseWhole(Trim(head.RawText(id::kNumberOfCompartments, 0))).value_or(0);
    });
    // compartment is a digit character, not a number: with a count of 4, '1' to '4' pass, while 0
    // (none on screen) or '5' lead to the list. A count that cannot be parsed becomes 0, so then
    // no value passes.
    if (compartment < '1' || compartment > '0' + count) {
        QStringList items;
        for (int c = 1; c <= count; ++c) items << QStringLiteral("Compartment %1").arg(c);
        const int chosen = dialogs_.ChooseFromList(
            &parent_, kCaption, QStringLiteral("Which compartment is to be calibrated?"), items);
        if (chosen < 0) return;
        // The list's index maps back to a digit character: index 1, the second row, becomes '2'.
        compartment = static_cast<std::uint8_t>('1' + chosen);
    }
    const FillingSubject subject{Vehicle(), compartment};
    FillingSession::Opened opened =
        FillingSession::Open(FillingFilePath(folder_, subject), subject);
    if (!opened.session) {
        dialogs_.Message(&parent_, Dialogs::Icon::kError, QString::fromLatin1(kApplicationTitle),
                         QString::fromStdString(opened.error));
        return;
    }
    window_ =
        new FillingWindow(link_, dialogs_, std::move(*opened.session), opened.resumed, &parent_);
    window_->setAttribute(Qt::WA_DeleteOnClose);
    // The main window's pages stay as they are while the level is polled for the calibration.
    window_->setWindowModality(Qt::WindowModal);
    connect(window_, &QDialog::finished, this, [this] { closed_(); });
    window_->show();
}

void FillingLauncher::OfferUnfinished() {
    if (window_ != nullptr || !link_.thread.Ready() || link_.elsewhere()) return;
    const std::string vehicle = Vehicle();
    // The same vehicle read again is not asked about twice; a read of a different vehicle id
    // offers anew.
    if (offered_ && vehicle == offeredFor_) return;
    offered_ = true;
    offeredFor_ = vehicle;
    const std::vector<FillingRecord> unfinished = UnfinishedFillings(folder_, vehicle);
    if (unfinished.empty()) return;
    // Asked once the notification that brought the read has been handled.
    QTimer::singleShot(0, this, [this, unfinished] {
        for (const FillingRecord& r : unfinished) {
            if (window_ != nullptr) return;
            const QString question =
                QStringLiteral(
                    "A calibration by filling of compartment %1 of vehicle %2 was left "
                    "unfinished with %3 points. Go on with it now?")
                    .arg(r.subject.compartment - '0')
                    .arg(FromWire(r.subject.vehicleId))
                    .arg(r.points.size());
            if (dialogs_.Ask(&parent_, kCaption, question)) {
                Open(r.subject.compartment);
                return;
            }
        }
    });
}

}  // namespace tvx::ui

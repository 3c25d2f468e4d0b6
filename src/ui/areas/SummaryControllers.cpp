/*
 * Handles the rows-to-convert and miscellaneous options of the summary area: each view connects
 * its widgets to NotifyChange, and each controller copies widget values to and from
 * TConvertRowsSelectOptions or TConvertMiscOptions. The row count and skip count are visible only
 * for the "Part" kind. A log file picked in the dialog is accepted only after a trial open for
 * appending.
 */
#include "ui/areas/SummaryControllers.h"

#include "core/Environment.h"
#include "session/ConvertMiscOptions.h"
#include "session/ConvertRowsSelectOptions.h"
#include "ui/UIPackages.h"

#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace velmora {

// --- rows ---

TConvertRowsSelectView::TConvertRowsSelectView(TConvertRowsSelectUIPackage& ui)
    : TDataConvertView(ui.Form()), FUI(ui) {
    // Visibility is updated before notifying, so listeners see the widgets for the new kind.
    RegisterEvent(FUI.cbbConvertRows, "OnChange", &QComboBox::currentIndexChanged, [this] {
        RowsTypeChanged();
        NotifyChange();
    });
    RegisterEvent(FUI.edtConvertRows, "OnChange", &QSpinBox::valueChanged, [this] { NotifyChange(); });
    RegisterEvent(FUI.edtSkipRows, "OnChange", &QSpinBox::valueChanged, [this] { NotifyChange(); });
    // This sets visibility for the combo's starting text.
    RowsTypeChanged();
}

void TConvertRowsSelectView::RowsTypeChanged() {
    // Only the exact text "Part" shows the count and skip widgets; any other text hides them.
    bool part = FUI.cbbConvertRows->currentText() == "Part";
    FUI.edtConvertRows->setVisible(part);
    FUI.lblSkipRows->setVisible(part);
    FUI.edtSkipRows->setVisible(part);
}

void TConvertRowsSelectController::CreateView() {
    SetView(std::make_unique<TConvertRowsSelectView>(*PackageAs<TConvertRowsSelectUIPackage>()));
}

void TConvertRowsSelectController::LoadSessionOptions() {
    auto& rows = OptionsAs<TConvertRowsSelectOptions>();
    auto& view = static_cast<TConvertRowsSelectView&>(*View());
    // Index 1 is taken as "Part" and 0 as anything else, while SaveSessionOptions stores the
    // combo's text, so the combo's item order and IsPart must agree.
    view.UI().cbbConvertRows->setCurrentIndex(rows.IsPart() ? 1 : 0);
    // QSpinBox::setValue clamps to the spin box's range, so a stored value outside that range is
    // shown clamped and saved that way.
    view.UI().edtConvertRows->setValue(static_cast<int>(rows.LoadRows));
    view.UI().edtSkipRows->setValue(static_cast<int>(rows.SkipRows));
    // This is called directly because setting the index the combo already has emits no signal.
    view.RowsTypeChanged();
}

void TConvertRowsSelectController::SaveSessionOptions() {
    auto& rows = OptionsAs<TConvertRowsSelectOptions>();
    auto& ui = static_cast<TConvertRowsSelectView&>(*View()).UI();
    rows.LoadRowsType = ui.cbbConvertRows->currentText().toStdString();
    rows.LoadRows = ui.edtConvertRows->value();
    rows.SkipRows = ui.edtSkipRows->value();
}

// --- miscellaneous ---

TConvertMiscView::TConvertMiscView(TConvertMiscUIPackage& ui) : TDataConvertView(ui.Form()), FUI(ui) {
    RegisterEvent(FUI.edtErrorsToAllow, "OnChange", &QSpinBox::valueChanged, [this] { NotifyChange(); });
    if (FUI.btnLogFile)
        RegisterEvent(FUI.btnLogFile, "OnClick", &QToolButton::clicked, [this] {
            // A cancelled dialog returns an empty name; then nothing changes and nothing is
            // notified.
            QString name =
                QFileDialog::getSaveFileName(Form(), "Log File", FUI.edtLogFile->text(), "Log files (*.log)");
            if (name.isEmpty()) return;
            // A failed file still notifies, with the field already cleared by SetLogFile.
            if (QString m = SetLogFile(name); !m.isEmpty()) ShowWarning(m);
            NotifyChange();
        });
}

QString TConvertMiscView::SetLogFile(const QString& name) {
    // Opened for appending as the run will; a file made only by this check
    // is removed again.
    std::string file = name.toStdString();
    // Example: for an existing file it is only opened and closed. For a new one, the file is made
    // and then removed, but any folders made for it stay. A failed folder creation is ignored here
    // and shows up as the fopen failure.
    bool existed = std::filesystem::exists(file);
    std::filesystem::path folder = std::filesystem::path(file).parent_path();
    std::error_code ec;
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    // errno is reset so that strerror reports the cause of this fopen.
    errno = 0;
    std::FILE* f = std::fopen(file.c_str(), "a");
    if (!f) {
        QString cause = QString::fromLocal8Bit(std::strerror(errno));
        FUI.edtLogFile->clear();
        return "Can not create log file \"" + name + "\": " + cause + ", please select another file.";
    }
    std::fclose(f);
    if (!existed) std::filesystem::remove(file, ec);
    FUI.edtLogFile->setText(name);
    return {};
}

void TConvertMiscController::CreateView() {
    SetView(std::make_unique<TConvertMiscView>(*PackageAs<TConvertMiscUIPackage>()));
}

void TConvertMiscController::LoadSessionOptions() {
    auto& misc = OptionsAs<TConvertMiscOptions>();
    auto& ui = MiscView().UI();
    ui.edtErrorsToAllow->setValue(static_cast<int>(misc.ErrorsToAllow));
    QString log = QString::fromStdString(misc.LogFile);
    // With no stored log file, the date as yyyyMMdd plus ".log" is appended directly to the app
    // data folder string. This default is only shown; it reaches the options on
    // SaveSessionOptions.
    if (log.isEmpty())
        log = QString::fromStdString(GetAppDataFolder("Velmora")) +
              QDate::currentDate().toString("yyyyMMdd") + ".log";
    ui.edtLogFile->setText(log);
}

void TConvertMiscController::SaveSessionOptions() {
    auto& misc = OptionsAs<TConvertMiscOptions>();
    auto& ui = MiscView().UI();
    misc.ErrorsToAllow = ui.edtErrorsToAllow->value();
    // The field's text is stored as it is, so an empty field after a failed file stores an empty
    // name.
    misc.LogFile = ui.edtLogFile->text().toStdString();
}

} // namespace velmora

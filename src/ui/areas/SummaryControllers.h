#pragma once
// The summary page's areas: which rows to convert ("All"/"Part", the rows
// and skip boxes shown only for "Part"), errors to allow with the log file
// (preset to the data folder's "Velmora" + yyyymmdd + ".log"; a chosen
// file that cannot be created is refused and the box emptied), and the
// preview, which tables do not have.
//
//   misc.View()->SetLogFile("/x/run.log");    // "" when it can be created
#include "ui/framework/DataConvertController.h"

namespace velmora {

class TConvertMiscUIPackage;
class TConvertRowsSelectUIPackage;

class TConvertRowsSelectView : public TDataConvertView {
public:
    explicit TConvertRowsSelectView(TConvertRowsSelectUIPackage& ui);
    TConvertRowsSelectUIPackage& UI() const { return FUI; }
    void RowsTypeChanged();

private:
    TConvertRowsSelectUIPackage& FUI;
};

class TConvertRowsSelectController : public TDataConvertController {
public:
    void CreateView() override;
    void LoadSessionOptions() override;
    void SaveSessionOptions() override;
};

class TConvertMiscView : public TDataConvertView {
public:
    explicit TConvertMiscView(TConvertMiscUIPackage& ui);
    TConvertMiscUIPackage& UI() const { return FUI; }
    // A log file chosen by the user: kept when it can be created, else the
    // message (and the box is emptied).
    QString SetLogFile(const QString& name);

private:
    TConvertMiscUIPackage& FUI;
};

class TConvertMiscController : public TDataConvertController {
public:
    void CreateView() override;
    void LoadSessionOptions() override;
    void SaveSessionOptions() override;
    TConvertMiscView& MiscView() const { return static_cast<TConvertMiscView&>(*View()); }
};

// No preview: tables show their rows on the source page.
class TNullPreviewController : public TDataConvertController {};

} // namespace velmora

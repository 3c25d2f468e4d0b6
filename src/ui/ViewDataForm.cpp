/*
 * A modal grid over one query: BindFactory takes the connection and database type from a factory,
 * OpenQuery closes the query, sets the SQL, asks a database helper whether the records can be
 * counted and opens the query under a progress guard, and ShowQuery runs the dialog and then
 * detaches the grid and closes the query. The full record count is read only in CountRecords.
 */
#include "ui/ViewDataForm.h"

#include "app/DBObjectFactory.h"
#include "dac/DacQuery.h"
#include "db/DBHelper.h"
#include "ui/DataSetModel.h"
#include "ui/StatementProgress.h"
#include "ui/TextViewerForm.h"
#include "ui/UiUtil.h"
#include "ui_ViewDataForm.h"

namespace velmora {

TViewDataForm::TViewDataForm(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::ViewDataForm>()), FQuery(std::make_unique<TDacQuery>()),
      FTextViewer(std::make_unique<TTextViewerForm>(this)) {
    ui->setupUi(this);
    ui->navData->SetGrid(ui->grdData);
    // Rows come 50 per fetch instead of all at once. FetchAll is switched off both through the
    // setter and in the specific options.
    FQuery->SetFetchRows(50);
    FQuery->SetTrimFixedChar(false);
    FQuery->SetFetchAll(false);
    FQuery->SpecificOptions().SetValue("FetchAll", "False");
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCount, &QPushButton::clicked, this, &TViewDataForm::CountRecords);
    connect(ui->grdData, &TPanDBGrid::LongValueClicked, this,
            [this](const QString& t) { FTextViewer->ShowText(t); });
}

TViewDataForm::~TViewDataForm() {
    // Members are destroyed in reverse order, so FQuery goes before ui. Detaching here keeps the
    // grid from holding a destroyed query.
    ui->grdData->SetDataSet(nullptr);
}

TPanDBGrid* TViewDataForm::Grid() const {
    return ui->grdData;
}

QString TViewDataForm::CountText() const {
    return ui->txtCount->text();
}

// OpenQuery reads the database type through FFactory, so this must be called first.
void TViewDataForm::BindFactory(TDBObjectFactory* factory) {
    FFactory = factory;
    FQuery->SetConnection(factory->GetConnection());
}

void TViewDataForm::OpenQuery(const std::string& sql) {
    // The grid is detached before the query closes so that it never reads from a closed data set.
    ui->grdData->SetDataSet(nullptr);
    FQuery->Close();
    FQuery->SetSQL(sql);
    std::unique_ptr<TObject> helper = TDBObjectFactory::NewDBHelper(FFactory->GetDBType());
    auto* h = dynamic_cast<TDBHelper*>(helper.get());
    // This is false when the factory gives no TDBHelper or the helper refuses this SQL.
    FCanCount = h && h->CanCountRecords(FQuery->Connection(), sql);
    ui->btnCount->setEnabled(FCanCount);
    FQuery->SetQueryRecCount(false); // counted on request only
    {
        TStatementProgress progress(FQuery->Connection());
        FQuery->Open();
    }
    ui->txtCount->clear();
    // A count is shown only when counting is allowed and the query already knows a non-negative
    // count.
    if (std::int64_t known = FCanCount ? FQuery->KnownRecordCount() : -1; known >= 0)
        ui->txtCount->setText(QString::number(known) + " Records");
    ui->grdData->SetDataSet(FQuery.get());
    ui->grdData->CapColumnWidths(200);
}

bool TViewDataForm::ShowQuery(const std::string& sql) {
    OpenQuery(sql);
    exec();
    ui->grdData->SetDataSet(nullptr);
    FQuery->Close();
    return true;
}

void TViewDataForm::CountRecords() {
    if (!FQuery->Active() || !FCanCount) return;
    THourGlass hourglass;
    try {
        // Counting is switched on only for this read. It is switched off again after success or
        // failure, and a failure just clears the text.
        FQuery->SetQueryRecCount(true);
        ui->txtCount->setText(QString::number(FQuery->RecordCount()) + " Records");
    } catch (const std::exception&) {
        ui->txtCount->clear();
    }
    FQuery->SetQueryRecCount(false);
    // The model is refreshed after the count.
    ui->grdData->Model()->Refresh();
}

} // namespace velmora

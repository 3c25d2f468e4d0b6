// The result grid: what each selection copies, the memo and var-bytes
// viewer, and the data viewer that opens at once and counts on request.
#include "UiTestSupport.h"

#include "dac/DacQuery.h"
#include "db/DBDictionary.h"
#include "ui/DataSetModel.h"
#include "ui/PanDBGrid.h"
#include "ui/SqlForm.h"
#include "ui/TextViewerForm.h"
#include "ui/ViewDataForm.h"

#include <QClipboard>
#include <QFont>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {

struct Grid : ::testing::Test {
    void SetUp() override {
        EnsureQtApp();
        VELMORA_REQUIRE_FIXTURES();
        ASSERT_TRUE(sides.Logon());
        form = std::make_unique<TSqlForm>();
        form->BindFactory(&sides.Dest);
        form->SetSqlText("create table g (a varchar(5), b int); insert into g values ('x', 1); insert into g "
                         "values ('y', 2);");
        ASSERT_TRUE(form->RunSql());
        form->SetSqlText("select a as A, b as B from g order by b");
        ASSERT_TRUE(form->RunSql());
        ASSERT_TRUE(form->GridShown());
        form->resize(600, 400);
        form->show();
        Pump();
    }
    QString Copy() {
        QString text;
        EXPECT_TRUE(form->Grid()->SelectionText(text));
        return text;
    }
    TTwoSides sides;
    std::unique_ptr<TSqlForm> form;
};

} // namespace

TEST_F(Grid, CopyModes) {
    TPanDBGrid* g = form->Grid();
    EXPECT_EQ(Copy(), ""); // nothing selected yet
    g->SelectAllCells();
    EXPECT_EQ(Copy(), "A\tB\r\nx\t1\r\ny\t2\r\n");
    g->SelectColumn(1);
    EXPECT_EQ(Copy(), "B\r\n1\r\n2\r\n");
    g->SelectRow(1);
    EXPECT_EQ(Copy(), "y\t2");
    g->SelectCell(0, 0);
    EXPECT_EQ(Copy(), "x");
    g->CopySelection();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "x");
    // The walk of column and all modes leaves the current row where it was.
    g->SelectCell(1, 0);
    g->SelectAllCells();
    Copy();
    EXPECT_EQ(form->Query()->RecNo(), 2);
}

TEST_F(Grid, ClicksChooseTheSelectionMode) {
    TPanDBGrid* g = form->Grid();
    QTest::mouseClick(g->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(g->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
    EXPECT_EQ(g->SelectOptions().Mode, gsmColumn);
    EXPECT_EQ(g->SelectOptions().SelectedColumn, 1);
    QTest::mouseClick(g->verticalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(5, g->verticalHeader()->sectionViewportPosition(0) + 3));
    EXPECT_EQ(g->SelectOptions().Mode, gsmRow);
    QRect cell = g->visualRect(g->Model()->index(1, 0));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(g->SelectOptions().Mode, gsmCell);
    EXPECT_EQ(Copy(), "y");
    EXPECT_EQ(g->Model()->headerData(1, Qt::Vertical, Qt::DisplayRole).toInt(), 2); // record numbers
}

// Memo cells open the text viewer with the whole text; var-bytes show hex.
TEST_F(Grid, LongValuesOpenTheTextViewer) {
    auto source = std::make_unique<TSqlForm>();
    source->BindFactory(&sides.Source);
    source->SetSqlText("select Notes from Employees where EmployeeID = 1");
    ASSERT_TRUE(source->RunSql());
    source->show();
    Pump();
    QString shown;
    AnswerNextModal([&](QWidget* w) {
        if (auto* v = qobject_cast<TTextViewerForm*>(w)) shown = v->Text();
        w->close();
    });
    QTest::mouseClick(source->Grid()->viewport(), Qt::LeftButton, {},
                      source->Grid()->visualRect(source->Grid()->Model()->index(0, 0)).center());
    EXPECT_TRUE(shown.startsWith("Education includes")) << shown.toStdString();

    source->SetSqlText("select x'0AFF' as v");
    ASSERT_TRUE(source->RunSql());
    EXPECT_EQ(source->Grid()->Model()->CellText(0, 0),
              source->Query()->Fields(0).DataType() == ftVarBytes ? "0AFF" : "\n\xFF");
}

TEST_F(Grid, DataViewerCountsAtOnceWhenCheapElseOnRequest) {
    TViewDataForm view;
    view.BindFactory(&sides.Source);
    // A plain table's size is known without reading it.
    view.OpenQuery(sides.Source.DictionaryAs<TDBDictionary>()->GetSelectAllSql("", "Order Details"));
    EXPECT_EQ(view.windowTitle(), "View Data");
    EXPECT_EQ(view.CountText(), "2155 Records");
    int rows = view.Grid()->Model()->rowCount();
    EXPECT_GT(rows, 0);
    EXPECT_LT(rows, 2155);
    // A filtered result is counted only when asked.
    view.OpenQuery("select * from [Order Details] where Quantity > 10");
    EXPECT_EQ(view.CountText(), "");
    view.CountRecords();
    EXPECT_EQ(view.CountText(), "1547 Records");
}

TEST_F(Grid, ColumnsFitTheFetchedRowsAndNullDiffersFromEmpty) {
    form->SetSqlText("create table w (s varchar(20), l memo); insert into w values ('" + QString(12, 'n') +
                     "', '" + QString(300, 'l') + "'); insert into w values ('n', 'l')");
    ASSERT_TRUE(form->RunSql());
    // Never shown: the widths come from the rows, not from what is on screen.
    TSqlForm fresh;
    fresh.BindFactory(&sides.Dest);
    fresh.SetSqlText("select s, l from w");
    ASSERT_TRUE(fresh.RunSql());
    TPanDBGrid* g = fresh.Grid();
    EXPECT_GT(g->columnWidth(0), g->fontMetrics().horizontalAdvance(QString(10, 'n')));
    EXPECT_LT(g->columnWidth(0), 200);
    EXPECT_EQ(g->columnWidth(1), 200);
    // Every row is read already, so the count costs nothing.
    EXPECT_TRUE(fresh.StatusText().startsWith("2 record(s)  ")) << fresh.StatusText().toStdString();

    // Employee 5 has no region: NULL, shown apart from the empty text beside it.
    fresh.BindFactory(&sides.Source);
    fresh.SetSqlText(
        "select Region, '' as Empty from Employees where EmployeeID in (1, 5) order by EmployeeID");
    ASSERT_TRUE(fresh.RunSql());
    TDataSetModel* m = g->Model();
    EXPECT_EQ(m->index(0, 0).data().toString(), "WA");
    EXPECT_EQ(m->index(1, 0).data().toString(), TDataSetModel::NullText());
    EXPECT_TRUE(m->index(1, 0).data(Qt::FontRole).value<QFont>().italic());
    EXPECT_EQ(m->index(1, 1).data().toString(), "");
    EXPECT_FALSE(m->index(1, 1).data(Qt::FontRole).isValid());
    // Copying a NULL gives no text.
    EXPECT_EQ(m->CellText(1, 0), "");
}

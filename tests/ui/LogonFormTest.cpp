// The logon forms and the combined logon dialog with the real providers:
// validation texts, a logon to nwind.mdb and a DBF folder, the remembered
// logons, and Ok's rule that both sides must be connected.
#include "UiTestSupport.h"

#include "dac/DacConnection.h"
#include "db/DBFDBLogonOption.h"
#include "db/DBLogon.h"
#include "ui/DBLogonForm.h"
#include "ui/DBToDBLogonForm.h"
#include "ui/UiUtil.h"

#include <filesystem>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {

struct LogonForms : ::testing::Test {
    void SetUp() override {
        EnsureQtApp();
        VELMORA_REQUIRE_FIXTURES();
    }
    TTwoSides sides;
};

QString Status(QWidget* form) {
    return form->findChild<QLabel*>("lblConnect")->text();
}

} // namespace

// Each bad input gets its own message and leaves the side disconnected.
TEST_F(LogonForms, ValidationMessages) {
    struct Case {
        const char* type;
        const char* control;
        std::string value;
        std::string message;
    } cases[] = {
        {"Access", "edtAccessFile", "", "Please input Access file name."},
        {"Access", "edtAccessFile", "/nowhere/x.mdb", "File /nowhere/x.mdb not exists."},
        {"Dbf", "edtDbfPath", "", "Please input DBF path."},
        {"Dbf", "edtDbfPath", "/nowhere/dbf", "Path /nowhere/dbf not exists."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TDBObjectFactory f(c.type);
        std::unique_ptr<TDBLogonForm> form(NewLogonForm(c.type, nullptr));
        form->SetLogon(f.LogonAs<TDBLogon>(), "Source");
        form->findChild<QLineEdit*>(c.control)->setText(QString::fromStdString(c.value));
        QString text;
        ClickOnNextBox("OK", &text);
        EXPECT_FALSE(form->Connect());
        EXPECT_EQ(text.toStdString(), c.message);
        EXPECT_FALSE(f.IsConnected());
    }
    // A code page this system cannot convert.
    TDBObjectFactory f("Dbf");
    std::unique_ptr<TDBLogonForm> form(NewLogonForm("Dbf", nullptr));
    form->SetLogon(f.LogonAs<TDBLogon>(), "Dest");
    form->findChild<QLineEdit*>("edtDbfPath")->setText(QString::fromStdString(sides.DbfDir));
    form->findChild<QComboBox*>("cbbCodePage")->setCurrentText("klingon");
    QString text;
    ClickOnNextBox("OK", &text);
    EXPECT_FALSE(form->Connect());
    EXPECT_EQ(text.toStdString(), "Unknown code page \"klingon\": give a number such as 1251 or UTF-8.");
    EXPECT_FALSE(f.IsConnected());
}

// An encrypted file opens with the password typed into the form; without it
// the form says what is missing.
TEST_F(LogonForms, EncryptedAccessFileNeedsItsPassword) {
    TDBObjectFactory f("Access");
    std::unique_ptr<TDBLogonForm> form(NewLogonForm("Access", nullptr));
    form->SetLogon(f.LogonAs<TDBLogon>(), "Source");
    std::string file = FixturesDir() + "/access/real/office-agile-4.4.accdb";
    form->findChild<QLineEdit*>("edtAccessFile")->setText(QString::fromStdString(file));
    QString text;
    ClickOnNextBox("OK", &text);
    EXPECT_FALSE(form->Connect());
    EXPECT_EQ(
        text.toStdString().rfind("Access file \"" + file +
                                     "\" is protected by a database password: give its password to open it.",
                                 0),
        0u)
        << text.toStdString();
    form->findChild<QLineEdit*>("edtPassword")->setText("password");
    ASSERT_TRUE(form->Connect());
    EXPECT_EQ(Status(form.get()), "Connected.");
}

// A missing Access file is never created: the platform cannot make one.
TEST_F(LogonForms, MissingAccessFileIsNotCreated) {
    std::string file = sides.DbfDir + "/new.mdb";
    std::unique_ptr<TDBLogonForm> form(NewLogonForm("Access", nullptr));
    form->SetLogon(sides.Source.LogonAs<TDBLogon>(), "Source");
    form->findChild<QLineEdit*>("edtAccessFile")->setText(QString::fromStdString(file));
    ClickOnNextBox("OK");
    EXPECT_FALSE(form->Connect());
    EXPECT_EQ(Status(form.get()), "Cannot Connect.");
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(form->findChild<QPushButton*>("btnNew")->isHidden());
}

// Ok insists on both sides; after both connect it closes, the tabs carry the
// provider names, and the next dialog comes up with the remembered logons.
TEST_F(LogonForms, CombinedDialogLogsOnBothSidesAndRemembersThem) {
    auto* source = sides.Source.LogonAs<TDBLogon>();
    auto* dest = sides.Dest.LogonAs<TDBLogon>();
    {
        TDBToDBLogonForm dlg(source, dest);
        auto* tabs = dlg.findChild<QTabWidget*>("pgcDB");
        EXPECT_EQ(dlg.windowTitle(), "Velmora Logon");
        EXPECT_EQ(tabs->tabText(0), "Access (Source)");
        EXPECT_EQ(tabs->tabText(1), "DBF (Target)");

        QString text;
        ClickOnNextBox("OK", &text);
        dlg.OkClicked();
        EXPECT_EQ(text, "Please log on to source Access");
        EXPECT_EQ(tabs->currentIndex(), 0);

        dlg.SourceForm()
            ->findChild<QLineEdit*>("edtAccessFile")
            ->setText(QString::fromStdString(sides.Nwind()));
        ASSERT_TRUE(dlg.SourceForm()->Connect());
        EXPECT_EQ(Status(dlg.SourceForm()), "Connected.");
        EXPECT_EQ(tabs->currentIndex(), 1); // on to the target

        ClickOnNextBox("OK", &text);
        dlg.OkClicked();
        EXPECT_EQ(text, "Please log on to target DBF");

        dlg.DestForm()->findChild<QLineEdit*>("edtDbfPath")->setText(QString::fromStdString(sides.DbfDir));
        auto* formats = dlg.DestForm()->findChild<QComboBox*>("cbbDBFFormat");
        QStringList items;
        for (int i = 0; i < formats->count(); ++i)
            items << formats->itemText(i);
        EXPECT_EQ(items.join("|").toStdString(),
                  "dBaseIII|dBaseIV|dBaseV|dBaseVII|FoxPro2|VisualFoxPro|HiPerSix");
        EXPECT_EQ(formats->currentText(), "dBaseVII");
        formats->setCurrentText("FoxPro2");
        dlg.DestForm()->findChild<QComboBox*>("cbbCodePage")->setCurrentText("1251");
        ASSERT_TRUE(dlg.DestForm()->Connect());
        dlg.OkClicked();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_TRUE(dlg.BothConnected());
    }
    EXPECT_EQ(dest->GetConnection()->SpecificOptions().Values("DBFFormat"), "dfFoxPro2");
    EXPECT_EQ(dest->GetConnection()->SpecificOptions().Values("CodePage"), "1251");

    // A fresh pair of sides lists and preselects the last logons of each role.
    TTwoSides next;
    TDBToDBLogonForm dlg(next.Source.LogonAs<TDBLogon>(), next.Dest.LogonAs<TDBLogon>());
    EXPECT_EQ(dlg.SourceForm()->findChild<QLineEdit*>("edtAccessFile")->text().toStdString(), sides.Nwind());
    EXPECT_EQ(dlg.DestForm()->findChild<QLineEdit*>("edtDbfPath")->text().toStdString(), sides.DbfDir);
    EXPECT_EQ(dlg.DestForm()->findChild<QComboBox*>("cbbDBFFormat")->currentText(), "FoxPro2");
    EXPECT_EQ(dlg.DestForm()->findChild<QComboBox*>("cbbCodePage")->currentText(), "1251");
    EXPECT_EQ(dlg.SourceForm()->findChild<QComboBox*>("cbbRecentDatabases")->currentText().toStdString(),
              sides.Nwind());
    EXPECT_EQ(Status(dlg.SourceForm()), "Not Connected.");
}

// A form missing one of the common controls names it and the form.
TEST_F(LogonForms, MissingControlIsNamed) {
    QWidget form;
    form.setObjectName("BrokenForm");
    try {
        FindControl<QLabel>(&form, "lblConnect");
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Can not find 'lblConnect' in 'BrokenForm'");
    }
}

// Help pages are named by the provider and exist for both sides.
TEST(HelpPages, LogonTopicsExist) {
    EnsureQtApp();
    EXPECT_FALSE(HelpPagePath("logon/access_logon.html").isEmpty());
    EXPECT_FALSE(HelpPagePath("logon/dbf_logon.html").isEmpty());
    EXPECT_TRUE(HelpPagePath("logon/access (source)_logon.html").isEmpty());
}

// File dialogs match extensions in any letter case and complete typed names.
TEST(FileDialogs, FilterAndDefaultExtension) {
    EXPECT_EQ(QtFileFilter("Sql File (*.sql)|*.sql"), "Sql File (*.sql) (*.[sS][qQ][lL])");
    EXPECT_EQ(QtFileFilter("Access files (*.mdb;*.accdb)|*.mdb;*.accdb"),
              "Access files (*.mdb;*.accdb) (*.[mM][dD][bB] *.[aA][cC][cC][dD][bB])");
    struct Case {
        const char* typed;
        const char* expected;
    } cases[] = {
        {"/tmp/x", "/tmp/x.uls"}, {"/tmp/x.ULS", "/tmp/x.ULS"}, {"/tmp/a.b/x", "/tmp/a.b/x.uls"}, {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(WithDefaultExt(c.typed, "uls"), c.expected);
}

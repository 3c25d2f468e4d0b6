// "Sql Message": a result line (red for an error) above a statement.
#pragma once
#include <QDialog>

#include <memory>

namespace Ui {
class SqlMessageForm;
}

namespace velmora {

class TSqlMessageForm : public QDialog {
    Q_OBJECT
public:
    explicit TSqlMessageForm(QWidget* parent = nullptr);
    ~TSqlMessageForm() override;
    void SetScript(const QString& text);
    void SetResultText(const QString& text, bool isError);
    QString Script() const;
    QString ResultText() const;
    bool IsError() const { return FError; }

private:
    std::unique_ptr<Ui::SqlMessageForm> ui;
    bool FError = false;
};

} // namespace velmora

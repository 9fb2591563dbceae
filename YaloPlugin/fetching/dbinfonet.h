#pragma once

#include <QWidget>

#include "fetchingdata.h"

namespace Ui {
class DbInfoNet;
}

// The connection dialog of one data-source preset: database type, address
// and port, account, password, database name (or SQLite file) and refresh
// frequency. Edits the record of the tile that opened it, saves it into the
// presets file, tests it through the import engine and makes a preset that
// passed the test (stored as tested) the selected data source. Deletes itself when it closes,
// and says so (closeSig) however it is closed.
class DbInfoNet : public QWidget
{
    Q_OBJECT
public:
    // `data` belongs to the tile, which outlives the dialog.
    DbInfoNet(FetchingData *data, QWidget *parent);
    ~DbInfoNet() override;

    // New values for the record (a restore of the defaults), shown at once.
    void resetData(FetchingData &values);
    // The connection test this dialog started; 0 before Test.
    quint64 testNumber() const { return test; }

signals:
    void doneSig();
    void resetTemplete(QString bh);
    void closeSig();

public slots:
    // Takes the result of this dialog's own test only.
    void testResSlot(bool succ, quint64 test);

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_pushButton_enter_clicked();
    void on_pushButton_test_clicked();
    void on_pushButton_cancel_clicked();
    void on_pushButton_folder_clicked();
    void on_pushButton_reset_clicked();
    void on_comboBox_sqtype_currentIndexChanged(const QString &text);

private:
    void showRecord();
    FetchingData readRecord() const;
    FetchingData fieldValues() const;   // the fields' values, nothing else set
    // Stores the preset; the record takes it only once stored.
    bool save(const FetchingData &record);

    Ui::DbInfoNet *ui;
    FetchingData *data;   // the tiles' shared record of the preset; not owned
    FetchingData shown;   // what the fields were filled with, to tell what the person changed
    quint64 test = 0;     // the connection test started here
    FetchingData tested;  // what that test tests, stored once it passes
};

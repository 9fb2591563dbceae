/*
 * Gives the settings form a target object whose name-bound slots do nothing but append their own
 * function name to calls, so a test can fire each widget's signal and see which slot ran.
 * slotNames lists the same slots from the meta-object as normalized signatures. The harness's
 * boundTarget splits each signature into object and signal name for fireSignal to trigger. The two
 * lists differ in form: calls holds bare names such as on_pushButton_back_clicked, while slotNames
 * holds on_pushButton_back_clicked(). Comparing them needs the parameter list stripped.
 */
#pragma once

// A stand-in for the settings window in form tests: it declares every slot
// that the settings form binds by name (on_<object>_<signal>, with the
// parameter type the window declares) and records each call, so that a test
// can build the form on it with Ui::SettingWidget::setupUi and check that
// each binding is reached exactly once. Include "moc_formprobe.cpp" once in
// the test that uses it.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

// A QWidget, so setupUi can build the form into it; Q_OBJECT gives it the meta-object that both
// the binding by name and slotNames read.
class FormProbe : public QWidget
{
    Q_OBJECT
public:
    explicit FormProbe(QWidget *parent = nullptr) : QWidget(parent) {}

    // Grows by one entry per slot call and is never cleared here. Order follows firing order, and
    // a name that appears twice means its slot was reached twice.
    QStringList calls;   // names of the slots reached, in order

    // Every bound slot of the probe, read from its meta-object.
    QStringList slotNames() const
    {
        QStringList names;
        const QMetaObject *meta = metaObject();
        // Starting at methodOffset skips the methods inherited from QWidget and QObject, so only
        // the probe's own slots are listed.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            // Only slots with the on_ prefix count; hit is a plain private method and never
            // appears among the meta-object's slots.
            if (method.methodType() == QMetaMethod::Slot && method.name().startsWith("on_"))
                names << QString::fromLatin1(method.methodSignature());
        }
        return names;
    }

private:
    // __func__ inside each slot is that slot's unqualified name, with no class or parameter list,
    // so each slot records itself without a string to keep in step.
    void hit(const char *name) { calls << QString::fromLatin1(name); }

public slots:
    // frame
    void on_pushButton_back_clicked() { hit(__func__); }
    void on_pushButton_exit_clicked() { hit(__func__); }
    // system page: store and barcode format
    void on_lineEdit_nokey_store_info_textChanged(const QString &) { hit(__func__); }
    void on_lineEdit_nokey_contact_textChanged(const QString &) { hit(__func__); }
    void on_lineEdit_nokey_phone_textChanged(const QString &) { hit(__func__); }
    void on_lineEdit_piecework_textChanged(const QString &) { hit(__func__); }
    void on_lineEdit_weighting_textChanged(const QString &) { hit(__func__); }
    void on_comboBox_F_currentIndexChanged(int) { hit(__func__); }
    void on_comboBox_check_currentIndexChanged(int) { hit(__func__); }
    // Which currentIndexChanged overload a slot takes, int or const QString &, follows the
    // window's declaration; only that overload is bound.
    void on_comboBox_barcode_format_currentIndexChanged(const QString &) { hit(__func__); }
    // A clicked(bool) slot and a clicked() slot both bind to the button's clicked signal, so
    // fireSignal's single click() reaches either form.
    void on_pushButton_output_kg_clicked(bool) { hit(__func__); }
    // system page: modes, output and general settings
    void on_comboBox_trigger_mode_currentIndexChanged(int) { hit(__func__); }
    void on_comboBox_type_currentIndexChanged(int) { hit(__func__); }
    void on_comboBox_line_feed_currentIndexChanged(int) { hit(__func__); }
    // Taking QString here, not int, is part of the matching signature; changing the parameter type
    // changes which signal the slot binds to.
    void on_comboBox_output_delay_currentIndexChanged(const QString &) { hit(__func__); }
    void on_pushButton_float_open_clicked() { hit(__func__); }
    void on_pushButton_move_open_clicked() { hit(__func__); }
    void on_pushButton_fullscreen_clicked(bool) { hit(__func__); }
    void on_pushButton_hide_taskbar_clicked() { hit(__func__); }
    void on_pushButton_show_total_clicked() { hit(__func__); }
    void on_lineEdit_scale_textChanged(const QString &) { hit(__func__); }
    void on_pushButton_custom_logo_clicked() { hit(__func__); }
    void on_pushButton_custom_save_clicked() { hit(__func__); }
    void on_pushButton_custom_reset_clicked() { hit(__func__); }
    void on_comboBox_language_currentIndexChanged(int) { hit(__func__); }
    void on_pushButton_focus_clicked() { hit(__func__); }
    void on_pushButton_backup_reset_clicked() { hit(__func__); }
    void on_pushButton_setting_password_clicked() { hit(__func__); }
    void on_pushButton_update_clicked() { hit(__func__); }
    void on_pushButton_log_clicked() { hit(__func__); }
    void on_pushButton_user_ep_clicked() { hit(__func__); }
    void on_pushButton_startup_clicked(bool) { hit(__func__); }
    // weighing page
    void on_pushButton_update_scale_clicked() { hit(__func__); }
    void on_comboBox_stype_currentIndexChanged(const QString &) { hit(__func__); }
    void on_comboBox_port_currentIndexChanged(const QString &) { hit(__func__); }
    void on_comboBox_brate_currentIndexChanged(const QString &) { hit(__func__); }
    void on_pushButton_ctest_clicked() { hit(__func__); }
    void on_pushButton_create_port_clicked() { hit(__func__); }
    void on_comboBox_digit_currentIndexChanged(int) { hit(__func__); }
    void on_lineEdit_preset_tare_textChanged(const QString &) { hit(__func__); }
    void on_comboBox_scale_type_currentIndexChanged(int) { hit(__func__); }
    void on_comboBox_scale_trans_type_currentIndexChanged(int) { hit(__func__); }
    // boundTarget splits at the last underscore, so this name yields object
    // comboBox_scale_trans_type_type and signal currentIndexChanged. That works because none of
    // the signal names used contains an underscore.
    void on_comboBox_scale_trans_type_type_currentIndexChanged(int) { hit(__func__); }
    void on_comboBox_decimal_type_currentIndexChanged(const QString &) { hit(__func__); }
    void on_comboBox_max_weight_currentIndexChanged(int) { hit(__func__); }
    void on_comboBox_tts_type_currentIndexChanged(int) { hit(__func__); }
    void on_comboBox_steady_type_currentIndexChanged(int) { hit(__func__); }
    // product page
    void on_lineEdit_find_textChanged(const QString &) { hit(__func__); }
    void on_pushButton_all_clicked() { hit(__func__); }
    void on_pushButton_add1_clicked() { hit(__func__); }
    void on_pushButton_precise_search_clicked() { hit(__func__); }
    void on_pushButton_discount_clicked() { hit(__func__); }
    void on_pushButton_price_change_clicked() { hit(__func__); }
    void on_pushButton_show_photo_clicked() { hit(__func__); }
    void on_pushButton_custom_photo_clicked() { hit(__func__); }
    void on_pushButton_price_0_clicked() { hit(__func__); }
    void on_pushButton_price_0_tip_clicked() { hit(__func__); }
    void on_pushButton_clear_clicked() { hit(__func__); }
    void on_pushButton_filter_clicked() { hit(__func__); }
    void on_pushButton_show_clicked() { hit(__func__); }
    void on_pushButton_default_price_clicked() { hit(__func__); }
    void on_pushButton_one_to_many_clicked() { hit(__func__); }
    // data-source page
    void on_pushButton_pos_auto_clicked() { hit(__func__); }
    void on_pushButton_pos_hand_clicked() { hit(__func__); }
    void on_pushButton_test_clicked() { hit(__func__); }
    // Each body is only hit(__func__), so firing a bound signal changes nothing on the probe but
    // calls.
    void on_pushButton_save_clicked() { hit(__func__); }
    void on_pushButton_sync_clicked() { hit(__func__); }
    void on_pushButton_upd_temp_clicked() { hit(__func__); }
    void on_pushButton_temp_sycn_clicked() { hit(__func__); }
    void on_comboBox_fetching_mode_currentIndexChanged(int) { hit(__func__); }
    // AI page
    void on_lineEdit_nokey_ip_textChanged(const QString &) { hit(__func__); }
    void on_lineEdit_port_textChanged(const QString &) { hit(__func__); }
    void on_lineEdit_aweigh_textChanged(const QString &) { hit(__func__); }
    void on_lineEdit_nokey_batch_textChanged(const QString &) { hit(__func__); }
    // Bound to activated, not currentIndexChanged. fireSignal steps the entry with an arrow key,
    // so the combo box emits activated as it does for a keyboard pick.
    void on_comboBox_video_activated(int) { hit(__func__); }
    void on_comboBox_sleep_currentIndexChanged(const QString &) { hit(__func__); }
    void on_comboBox_learn_currentIndexChanged(int) { hit(__func__); }
    void on_comboBox_model_currentIndexChanged(int) { hit(__func__); }
    void on_comboBox_LAN_sync_currentIndexChanged(int) { hit(__func__); }
    void on_comboBox_zero_rec_currentIndexChanged(int) { hit(__func__); }
    void on_comboBox_prelearn_currentIndexChanged(int) { hit(__func__); }
    void on_pushButton_folder_clicked() { hit(__func__); }
    void on_pushButton_start_batch_clicked() { hit(__func__); }
    void on_pushButton_prelearn_clicked() { hit(__func__); }
    void on_pushButton_fast_clicked() { hit(__func__); }
    void on_pushButton_nlearn_clicked() { hit(__func__); }
    void on_pushButton_clean_clicked() { hit(__func__); }
    void on_pushButton_sync_data_clicked() { hit(__func__); }
    void on_pushButton_output_ai_data_clicked() { hit(__func__); }
    void on_pushButton_input_ai_data_clicked() { hit(__func__); }
    void on_pushButton_upload_ai_data_clicked() { hit(__func__); }
    void on_pushButton_download_ai_data_clicked() { hit(__func__); }
    void on_pushButton_modelu_clicked() { hit(__func__); }
    void on_pushButton_model_local_update_clicked() { hit(__func__); }
    void on_pushButton_reset_clicked() { hit(__func__); }
    // setup guide
    void on_comboBox_trigger_mode_guide_currentIndexChanged(int) { hit(__func__); }
    void on_comboBox_guide_scale_type_currentIndexChanged(int) { hit(__func__); }
    void on_comboBox_guide_serial_port_currentIndexChanged(int) { hit(__func__); }
    void on_comboBox_guide_baud_rate_currentIndexChanged(int) { hit(__func__); }
    void on_pushButton_scale_connect_test_clicked() { hit(__func__); }
    void on_pushButton_auto_scale_connect_clicked() { hit(__func__); }
    void on_comboBox_guide_digit_currentIndexChanged(int) { hit(__func__); }
    void on_comboBox_guide_output_type_currentIndexChanged(int) { hit(__func__); }
    void on_comboBox_guide_suffix_currentIndexChanged(int) { hit(__func__); }
    void on_pushButton_guide_focus_clicked() { hit(__func__); }
    void on_pushButton_guide_camera_search_clicked() { hit(__func__); }
    void on_comboBox_guide_camera_activated(int) { hit(__func__); }
    void on_pushButton_guide_reset_clicked() { hit(__func__); }
    // Radio buttons are QAbstractButton subclasses, so fireSignal clicks them like push buttons,
    // and a disabled one counts as not fireable.
    void on_radioButton_guide_fix_clicked() { hit(__func__); }
    void on_radioButton_guide_kg_clicked() { hit(__func__); }
    void on_radioButton_guide_g_clicked() { hit(__func__); }
    void on_pushButton_guide_sql_clicked(bool) { hit(__func__); }
    void on_pushButton_guide_update_temp_clicked() { hit(__func__); }
    void on_pushButton_guide_sync_clicked() { hit(__func__); }
    void on_pushButton_guide_previous_clicked() { hit(__func__); }
    void on_pushButton_guide_next_clicked() { hit(__func__); }
    void on_pushButton_guide_finish_clicked() { hit(__func__); }
    void on_pushButton_guide_clear_clicked() { hit(__func__); }
    // label and printer page
    void on_comboBox_printer_currentIndexChanged(const QString &) { hit(__func__); }
    void on_comboBox_printer_type_currentIndexChanged(int) { hit(__func__); }
    void on_comboBox_printer_command_currentIndexChanged(int) { hit(__func__); }
    void on_comboBox_printer_speed_currentIndexChanged(int) { hit(__func__); }
    void on_comboBox_printer_density_currentIndexChanged(int) { hit(__func__); }
    void on_pushButton_printer_test_clicked() { hit(__func__); }
    void on_pushButton_public_label_temp_clicked() { hit(__func__); }
    void on_pushButton_private_label_temp_clicked() { hit(__func__); }
    void on_pushButton_update_label_temp_clicked() { hit(__func__); }
    void on_pushButton_paragraph_clicked() { hit(__func__); }
    // Qt warns when connecting by name if an on_ slot here finds no object or signal in the form;
    // such a slot stays unconnected and never shows up in calls.
    void on_pushButton_clear_lable_clicked() { hit(__func__); }
};

/*
 * Checks the text forms of a label template without any store. These are the JSON of the template
 * and of each element, the column and value texts used in SQL, writing and reading template files
 * through LabelTemplateFile, and how LabelTemplateReader copes with loose input. The template JSON
 * nests the element list inside the bq string, so several tests parse it twice. The round-trip
 * test compares only the fields that an element kind writes, following the key sets fixed in
 * itemJson. It runs without a GUI.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include "labeltemplatefile.h"
#include "labeltemplatereader.h"
#include "labeltemplatesample.h"

// Lets LabelPrint be a data-table column in exportImportRoundTrip.
Q_DECLARE_METATYPE(LabelPrint)

// The template texts: the template JSON and its element objects, the
// documented SQL texts, and reading files back.
class TstLabelTemplateText : public QObject
{
    Q_OBJECT
private slots:
    void workedExample();
    void sqlTexts();
    void itemJson_data();
    void itemJson();
    void awkwardTextsStayValidJson_data();
    void awkwardTextsStayValidJson();
    void exportImportRoundTrip_data();
    void exportImportRoundTrip();
    void importTolerance_data();
    void importTolerance();
    void importFailures();
};

void TstLabelTemplateText::workedExample()
{
    const LabelPrint label = sampleLabelTemplate();
    // Element keys come in a fixed order: the common keys first, then the kind-specific ones.
    // scale is written with three decimals, and barcodeHeight is written as a string.
    QCOMPARE(label.items.at(0).toJson(),
             QStringLiteral("{\"lx\":\"txt\",\"width\":200,\"rotate\":0,\"w_wrap\":true,\"h_wrap\":false,\"x\":8,"
                            "\"y\":8,\"v\":\"红心火龙果\",\"field\":\"mc\",\"size\":11,\"height\":40}"));
    QCOMPARE(label.items.at(1).toJson(),
             QStringLiteral("{\"lx\":\"tm\",\"width\":240,\"rotate\":0,\"w_wrap\":true,\"h_wrap\":true,\"x\":16,"
                            "\"y\":120,\"v\":\"barcode\",\"field\":\"tm\",\"scale\":\"1.000\",\"tmlx\":\"EAN\","
                            "\"size\":15,\"hri\":0,\"barcodeHeight\":\"68\",\"height\":68}"));
    // The outer keys come out in alphabetical order. The inner bq text is an escaped JSON string
    // that keeps mc, w, h, x, y, el in that order, with sizes and offsets as strings.
    const QByteArray expected =
        R"({"bh":"2210001005159","bq":"{\"mc\":\"红心火龙果\",\"w\":\"40\",\"h\":\"30\",\"x\":\"0\",\"y\":\"-8\",\"el\":[{\"lx\":\"txt\",\"width\":200,\"rotate\":0,\"w_wrap\":true,\"h_wrap\":false,\"x\":8,\"y\":8,\"v\":\"红心火龙果\",\"field\":\"mc\",\"size\":11,\"height\":40},{\"lx\":\"tm\",\"width\":240,\"rotate\":0,\"w_wrap\":true,\"h_wrap\":true,\"x\":16,\"y\":120,\"v\":\"barcode\",\"field\":\"tm\",\"scale\":\"1.000\",\"tmlx\":\"EAN\",\"size\":15,\"hri\":0,\"barcodeHeight\":\"68\",\"height\":68}]}","lang":1,"mc":"红心火龙果","rotation":0,"source":0,"type":0})";
    QCOMPARE(label.toJson().toUtf8(), expected);

    LabelPrint empty = label;
    empty.items.clear();
    // With no elements, the inner text ends in an empty el array.
    QVERIFY(empty.toJson().contains(QStringLiteral("\\\"el\\\":[]}\"")));
}

// The insert lists public but not apply, and the update set lists apply but not public. Texts go
// in double quotes, the format goes in single quotes and numbers go bare.
void TstLabelTemplateText::sqlTexts()
{
    LabelPrint label = sampleLabelTemplate();
    label.isPublic = 1;
    label.apply = 1;
    label.size = QStringLiteral("40 * 30");
    label.format = QStringLiteral("{}");
    label.name = QStringLiteral("n%2");   // a value is never taken for a place
    QString columns;
    const QString values = label.getInsertValues(columns);
    QCOMPARE(columns, QStringLiteral("rid, grid, device_id, name, type, size, width, height, language, image_path, "
                                     "image_base64, format, public, rotate, offsetX, offsetY"));
    QCOMPARE(values, QStringLiteral("\"\", \"\", \"\", \"n%2\", 0, \"40 * 30\", 40, 30, 1, \"\", \"\", '{}', 1, 0, 0, -8"));
    QCOMPARE(label.getUpdateSet(),
             QStringLiteral("name = \"n%2\", type = 0, size = \"40 * 30\", width = 40, height = 30, language = 1, "
                            "image_path = \"\", image_base64 = \"\", format = '{}', apply = 1, rotate = 0, "
                            "offsetX = 0, offsetY = -8"));
}

// The keys each element kind writes. A text element omits an empty field, and a barcode omits
// height when it is 0. A QR code writes enable and no empty field, another tm value writes field,
// scale and tmlx, and another type writes only field.
void TstLabelTemplateText::itemJson_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("height");
    QTest::addColumn<float>("scale");
    QTest::addColumn<QStringList>("keys");

    const QStringList common{"lx", "width", "rotate", "w_wrap", "h_wrap", "x", "y", "v"};
    QTest::newRow("text without field") << "txt" << "abc" << "" << 40 << 1.0f << (common + QStringList{"size", "height"});
    QTest::newRow("barcode height 0") << "tm" << "barcode" << "tm" << 0 << 1.0f
                                      << (common + QStringList{"field", "scale", "tmlx", "size", "hri", "barcodeHeight"});
    // A height of 1 is enough for the key to be written; a scale of 0.875 tests the three-decimal
    // form.
    QTest::newRow("barcode height 1") << "tm" << "barcode" << "tm" << 1 << 0.875f
                                      << (common + QStringList{"field", "scale", "tmlx", "size", "hri", "barcodeHeight", "height"});
    QTest::newRow("qr code") << "tm" << "qrcode" << "" << 5 << 1.0f << (common + QStringList{"scale", "tmlx", "enable", "height"});
    QTest::newRow("other code") << "tm" << "pdf" << "f" << 5 << 1.0f << (common + QStringList{"field", "scale", "tmlx"});
    QTest::newRow("other type") << "img" << "x" << "f" << 5 << 1.0f << (common + QStringList{"field"});
}

void TstLabelTemplateText::itemJson()
{
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(QString, field);
    QFETCH(int, height);
    QFETCH(float, scale);
    QFETCH(QStringList, keys);
    LabelPrintItem item;
    item.type = type;
    item.value = value;
    item.field = field;
    item.height = height;
    item.scale = scale;
    item.barcode_height = 68;
    const QString json = item.toJson();
    // Keys in written order: each key is the text before a ":" after { or ,.
    QStringList written;
    // A key is matched only right after { or ,, so the values used here are not counted as keys.
    const QRegularExpression key(QStringLiteral("[{,]\"([a-zA-Z_]+)\":"));
    for (auto it = key.globalMatch(json); it.hasNext();)
        written << it.next().captured(1);
    QCOMPARE(written, keys);
    const QJsonObject object = QJsonDocument::fromJson(json.toUtf8()).object();
    // The parsed object having the same count as the text also shows that no key is written twice.
    QCOMPARE(object.size(), keys.size());
    if (object.contains(QLatin1String("scale")))
        QCOMPARE(object.value(QLatin1String("scale")).toString(), QString::number(double(scale), 'f', 3));
    if (object.contains(QLatin1String("barcodeHeight")))
        QCOMPARE(object.value(QLatin1String("barcodeHeight")), QJsonValue(QStringLiteral("68")));
    if (object.contains(QLatin1String("hri")))
        QCOMPARE(object.value(QLatin1String("hri")), QJsonValue(0));
}

// Texts aimed at JSON escaping: quotes, backslashes, a text that mimics closing a value and
// opening a type key, and control characters.
void TstLabelTemplateText::awkwardTextsStayValidJson_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("double quote") << "a\"b";
    QTest::newRow("single quote") << "it's";
    QTest::newRow("percent place") << "50%1 off %%";
    QTest::newRow("backslash") << "C:\\x\\\"";
    QTest::newRow("word type") << "type\":1,\"type";
    QTest::newRow("line break") << "a\nb\tc";
}

// Both layers must parse, the outer document and the bq string inside it, and each must keep the
// text unchanged. type staying 0 shows that the mimicked key was written as plain text.
void TstLabelTemplateText::awkwardTextsStayValidJson()
{
    QFETCH(QString, text);
    LabelPrint label = sampleLabelTemplate();
    label.name = text;
    label.barcode = text;
    label.items[0].value = text;
    label.items[0].field = text;
    QJsonParseError error;
    const QJsonObject outer = QJsonDocument::fromJson(label.toJson().toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(outer.value(QLatin1String("mc")).toString(), text);
    QCOMPARE(outer.value(QLatin1String("bh")).toString(), text);
    QCOMPARE(outer.value(QLatin1String("type")), QJsonValue(0));
    const QJsonObject inner = QJsonDocument::fromJson(outer.value(QLatin1String("bq")).toString().toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(inner.value(QLatin1String("mc")).toString(), text);
    const QJsonObject element = inner.value(QLatin1String("el")).toArray().at(0).toObject();
    QCOMPARE(element.value(QLatin1String("v")).toString(), text);
    QCOMPARE(element.value(QLatin1String("field")).toString(), text);
}

// The rows are the sample; a template with awkward texts, rotation, offsets and a third element
// kind; and a template with no elements.
void TstLabelTemplateText::exportImportRoundTrip_data()
{
    QTest::addColumn<LabelPrint>("label");
    const LabelPrint sample = sampleLabelTemplate();
    QTest::newRow("worked example") << sample;

    LabelPrint turned = sample;
    turned.name = QStringLiteral("名\"称' %1 \\ type");
    turned.type = 2;
    turned.rotate = 270;
    turned.offsetX = -3;
    turned.offsetY = 5;
    turned.width = 60;
    turned.height = 40;
    turned.items[0].value = QStringLiteral("文本 \"引\" 'q' %2 \\n");
    turned.items[0].rotate = 90;
    turned.items[0].w_wrap = 0;
    turned.items[0].h_wrap = 1;
    turned.items[1].tmlx = QStringLiteral("Code128");
    turned.items[1].scale = 1.125f;
    turned.items[1].hri = 2;
    // Height 0 on the barcode means its height key is left out, so the round trip must not compare
    // it.
    turned.items[1].height = 0;
    turned.items[1].barcode_height = 80;
    LabelPrintItem qr;
    qr.type = QStringLiteral("tm");
    qr.value = QStringLiteral("qrcode");
    qr.tmlx = QStringLiteral("QR");
    qr.scale = 0.875f;
    qr.enable = 1;
    qr.height = 96;
    qr.x = 200;
    qr.y = 30;
    turned.items << qr;
    QTest::newRow("awkward texts, turned, three kinds") << turned;

    LabelPrint empty = sample;
    empty.items.clear();
    QTest::newRow("no elements") << empty;
}

void TstLabelTemplateText::exportImportRoundTrip()
{
    QFETCH(LabelPrint, label);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.txt"));
    QVERIFY(LabelTemplateFile::write(path, label));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file holds exactly the template JSON in UTF-8, with nothing before or after it.
    QCOMPARE(file.readAll(), label.toJson().toUtf8());   // no BOM, no line end

    LabelPrint back;
    back.id = 9;
    QCOMPARE(LabelTemplateFile::read(path, back), LabelTemplateFile::ReadResult::Read);
    // Reading resets id to -1 and public and apply to 0, even though back started with id 9. An
    // import therefore comes in as a new, unapplied own template.
    QCOMPARE(back.id, -1);
    QCOMPARE(back.isPublic, 0);
    QCOMPARE(back.apply, 0);
    QCOMPARE(back.name, label.name);
    QCOMPARE(back.barcode, label.barcode);
    QCOMPARE(back.type, label.type);
    QCOMPARE(back.language, label.language);
    QCOMPARE(back.rotate, label.rotate);
    QCOMPARE(back.width, label.width);
    QCOMPARE(back.height, label.height);
    QCOMPARE(back.offsetX, label.offsetX);
    QCOMPARE(back.offsetY, label.offsetY);
    QCOMPARE(back.items.size(), label.items.size());
    for (int i = 0; i < label.items.size(); ++i) {
        const LabelPrintItem &a = label.items.at(i);
        const LabelPrintItem &b = back.items.at(i);
        QCOMPARE(b.type, a.type);
        QCOMPARE(b.value, a.value);
        QCOMPARE(b.field, a.field);
        QCOMPARE(b.x, a.x);
        QCOMPARE(b.y, a.y);
        QCOMPARE(b.width, a.width);
        QCOMPARE(b.rotate, a.rotate);
        QCOMPARE(b.w_wrap, a.w_wrap);
        QCOMPARE(b.h_wrap, a.h_wrap);
        // Only the fields the element kind writes are compared; these conditions follow the key
        // sets in itemJson_data.
        if (a.type == QLatin1String("txt") || a.value == QLatin1String("barcode"))
            QCOMPARE(b.font_size, a.font_size);
        if (a.type == QLatin1String("tm")) {
            QCOMPARE(b.scale, a.scale);
            QCOMPARE(b.tmlx, a.tmlx);
        }
        if (a.value == QLatin1String("barcode")) {
            QCOMPARE(b.hri, a.hri);
            QCOMPARE(b.barcode_height, a.barcode_height);
        }
        if (a.value == QLatin1String("qrcode"))
            QCOMPARE(b.enable, a.enable);
        if (a.type == QLatin1String("txt") || a.value == QLatin1String("qrcode") || a.height > 0)
            QCOMPARE(b.height, a.height);
    }
}

// The reader takes w only as a string, so a number gives width 0. Missing size and scale give 0,
// and a numeric scale is ignored while a numeric size is read. A bq that is not JSON, or a
// top-level array, still reads successfully with nothing filled in.
void TstLabelTemplateText::importTolerance_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("elements");
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<float>("scale");
    QTest::newRow("w as a number") << QByteArray(R"({"bq":"{\"w\":40,\"h\":\"30\",\"el\":[]}"})") << 0 << 0 << 0 << 0.0f;
    QTest::newRow("w as a string") << QByteArray(R"({"bq":"{\"w\":\"40\",\"el\":[]}"})") << 40 << 0 << 0 << 0.0f;
    QTest::newRow("element without size and scale")
        << QByteArray(R"({"bq":"{\"w\":\"40\",\"el\":[{\"lx\":\"tm\",\"v\":\"barcode\"}]}"})") << 40 << 1 << 0 << 0.0f;
    QTest::newRow("scale as a number") << QByteArray(R"({"bq":"{\"el\":[{\"lx\":\"tm\",\"size\":9,\"scale\":2}]}"})")
                                       << 0 << 1 << 9 << 0.0f;
    QTest::newRow("bq not JSON") << QByteArray(R"({"mc":"x","bq":"{oops"})") << 0 << 0 << 0 << 0.0f;
    QTest::newRow("an array") << QByteArray("[1,2]") << 0 << 0 << 0 << 0.0f;
}

void TstLabelTemplateText::importTolerance()
{
    QFETCH(QByteArray, json);
    QFETCH(int, width);
    QFETCH(int, elements);
    QFETCH(int, fontSize);
    QFETCH(float, scale);
    LabelPrint label;
    // read returns true for every row here.
    QVERIFY(LabelTemplateReader::read(json, label));
    QCOMPARE(label.width, width);
    QCOMPARE(label.items.size(), elements);
    if (elements) {
        QCOMPARE(label.items.first().font_size, fontSize);
        QCOMPARE(label.items.first().scale, scale);
    }
}

void TstLabelTemplateText::importFailures()
{
    QTemporaryDir dir;
    LabelPrint label = sampleLabelTemplate();
    QCOMPARE(LabelTemplateFile::read(dir.filePath(QStringLiteral("missing.txt")), label),
             LabelTemplateFile::ReadResult::NotOpened);
    QFile trailing(dir.filePath(QStringLiteral("trailing.txt")));
    QVERIFY(trailing.open(QIODevice::WriteOnly));
    // Text after the JSON makes the file NotJson and leaves label as it was.
    trailing.write(R"({"mc":"a"} more)");
    trailing.close();
    QCOMPARE(LabelTemplateFile::read(trailing.fileName(), label), LabelTemplateFile::ReadResult::NotJson);
    QCOMPARE(label.name, sampleLabelTemplate().name);   // untouched

    QFile zero(dir.filePath(QStringLiteral("zero.txt")));
    QVERIFY(zero.open(QIODevice::WriteOnly));
    // Content stops at the first NUL byte, so the JSON before it is read and the junk after it is
    // ignored.
    zero.write(QByteArray(R"({"mc":"a","bq":"{}"})") + '\0' + "junk");
    zero.close();
    QCOMPARE(LabelTemplateFile::read(zero.fileName(), label), LabelTemplateFile::ReadResult::Read);
    QCOMPARE(label.name, QStringLiteral("a"));

    // JSON that is no template document is refused and changes nothing.
    for (const QByteArray &other : {QByteArray("[1,2]"), QByteArray(R"({"mc":"b"})"), QByteArray(R"({"mc":"b","bq":{}})")}) {
        QFile file(dir.filePath(QStringLiteral("other.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(other);
        file.close();
        // An array, an object without bq, and a bq that is an object rather than a string are each
        // NotTemplate, even though the reader alone accepted an array.
        QCOMPARE(LabelTemplateFile::read(file.fileName(), label), LabelTemplateFile::ReadResult::NotTemplate);
        QCOMPARE(label.name, QStringLiteral("a"));
    }

    // Writing into a folder that does not exist fails instead of creating the folder.
    QVERIFY(!LabelTemplateFile::write(dir.filePath(QStringLiteral("no/such/dir/t.txt")), label));
}

QTEST_GUILESS_MAIN(TstLabelTemplateText)
#include "tst_labeltemplatetext.moc"

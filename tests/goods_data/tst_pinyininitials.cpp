/*
 * Checks getPinyinInitials and the table it reads. It covers the table's shape and letter set, and
 * how each kind of character in a name becomes an initial or is dropped. It also covers the
 * initials of common produce and food names, and readings chosen by whole words inside a name.
 * Each _data function fills rows that the slot of the same name fetches and compares against
 * getPinyinInitials. table_shape reads g_pinyinInitialTable, g_pieceWord and g_weighWord directly.
 */
#include <QSet>
#include <QTest>

#include "pinyininitials.h"

class TstPinyinInitials : public QObject
{
    Q_OBJECT

private slots:
    void table_shape();
    void mnemonic_data();
    void mnemonic();
    void produceNames_data();
    void produceNames();
    void initialsByWord_data();
    void initialsByWord();
};

void TstPinyinInitials::table_shape()
{
    // The table is 210 strings: 209 full rows of 100 letters plus the two-letter last row checked
    // below, which gives the 20902 letters expected after the join (209 × 100 + 2).
    QCOMPARE(g_pinyinInitialTable.size(), 210);
    for (int i = 0; i < 209; ++i)
        QCOMPARE(g_pinyinInitialTable.at(i).size(), 100);
    // Pins the first row whole, so a shift at the table's start fails here rather than showing up
    // later as wrong initials.
    QCOMPARE(g_pinyinInitialTable.first(),
             QString("YDYQSXMWZSSXJBYMGCCZQPSSQBYCDSCDQLDYLYBSSJGYZZJJFKCCLZDHWDWZJLJPFYYNWJJTMYHZWZHFLZPPQHGSCYYYNJQYXXGJ"));
    QCOMPARE(g_pinyinInitialTable.last(), QString("XY"));
    // Joining with an empty separator lets the count and the letter scan run over the whole table
    // at once.
    const QString letters = g_pinyinInitialTable.join(QString());
    QCOMPARE(letters.size(), 20902);
    // Collecting distinct letters first means each bad letter is reported once, and QVERIFY2
    // prints that letter as the failure message.
    QSet<QChar> used;
    for (const QChar c : letters)
        used.insert(c);
    for (const QChar c : used)
        QVERIFY2(c >= 'A' && c <= 'Z' && c != 'I' && c != 'V', qPrintable(QString(c)));
    // The same two literals appear in the jzfs column of the product row tests: 称重 rows there get
    // a weight unit and 计件 rows get 个.
    QCOMPARE(g_pieceWord, QString("计件"));
    QCOMPARE(g_weighWord, QString("称重"));
}

void TstPinyinInitials::mnemonic_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("initials");
    // Table characters become one uppercase letter, ASCII letters and digits stay as typed, and
    // everything else vanishes; e.g. 红富士apple 1号 gives HFS, apple, 1 and H with the blank dropped.
    QTest::newRow("one letter each") << "苹果" << "PG";
    QTest::newRow("digits kept") << "红富士123" << "HFS123";
    QTest::newRow("ascii case kept") << "Apple苹果" << "ApplePG";
    QTest::newRow("punctuation dropped") << "苹果 (大)" << "PGD";
    QTest::newRow("quotes dropped") << "\"香蕉\"" << "XJ";
    // Full-width letters and digits are not ASCII, so they are dropped rather than kept like A, B
    // and 1.
    QTest::newRow("full width dropped") << "ＡＢ１" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("mixed") << "红富士apple 1号" << "HFSapple1H";
    // 一 and 龥 are the first and last characters the table covers; 〇 and U+9FA6 lie outside it, so
    // they give nothing.
    QTest::newRow("first and last covered") << "一龥" << "YY";
    QTest::newRow("outside the block") << "〇\u9FA6" << "";
    // U+20000 is held as two UTF-16 surrogate QChars; neither half is a letter, digit or table
    // character, so both go and only a and b remain.
    QTest::newRow("surrogate pair dropped") << "a\U00020000b" << "ab";
    // The blank, the ASCII ! and ? and the full-width ，and 。 are all dropped, leaving an empty
    // result.
    QTest::newRow("only punctuation") << " ，。!?" << "";
}

void TstPinyinInitials::mnemonic()
{
    QFETCH(QString, text);
    QFETCH(QString, initials);
    QCOMPARE(getPinyinInitials(text), initials);
}

// Produce and food names as a clerk types them: characters with several
// readings take the one these names use (茄子 QZ, not JZ).
void TstPinyinInitials::produceNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initials");
    // Several rows pin readings other than a character's common one: 茄 gives Q, 芥 gives G in 芥蓝, 荠
    // gives Q in 荸荠, 重 gives C and 参 gives S.
    QTest::newRow("茄子") << "茄子" << "QZ";
    QTest::newRow("番茄") << "番茄" << "FQ";
    QTest::newRow("长豆角") << "长豆角" << "CDJ";
    QTest::newRow("芥蓝") << "芥蓝" << "GL";
    QTest::newRow("荸荠") << "荸荠" << "BQ";
    QTest::newRow("重庆小面") << "重庆小面" << "CQXM";
    QTest::newRow("桑葚") << "桑葚" << "SS";
    QTest::newRow("粘玉米") << "粘玉米" << "NYM";
    QTest::newRow("蛤蜊") << "蛤蜊" << "GL";
    QTest::newRow("海参") << "海参" << "HS";
    QTest::newRow("人参") << "人参" << "RS";
    QTest::newRow("调料") << "调料" << "TL";
    QTest::newRow("苹果") << "苹果" << "PG";
    QTest::newRow("香蕉") << "香蕉" << "XJ";
    QTest::newRow("红富士") << "红富士" << "HFS";
    QTest::newRow("西红柿") << "西红柿" << "XHS";
    QTest::newRow("黄瓜") << "黄瓜" << "HG";
    QTest::newRow("土豆") << "土豆" << "TD";
    QTest::newRow("大白菜") << "大白菜" << "DBC";
    QTest::newRow("胡萝卜") << "胡萝卜" << "HLB";
    QTest::newRow("白萝卜") << "白萝卜" << "BLB";
    QTest::newRow("菠菜") << "菠菜" << "BC";
    QTest::newRow("韭菜") << "韭菜" << "JC";
    QTest::newRow("生菜") << "生菜" << "SC";
    QTest::newRow("芹菜") << "芹菜" << "QC";
    QTest::newRow("油麦菜") << "油麦菜" << "YMC";
    QTest::newRow("空心菜") << "空心菜" << "KXC";
    QTest::newRow("西兰花") << "西兰花" << "XLH";
    QTest::newRow("菜花") << "菜花" << "CH";
    QTest::newRow("莴笋") << "莴笋" << "WS";
    QTest::newRow("冬瓜") << "冬瓜" << "DG";
    QTest::newRow("南瓜") << "南瓜" << "NG";
    QTest::newRow("丝瓜") << "丝瓜" << "SG";
    QTest::newRow("苦瓜") << "苦瓜" << "KG";
    QTest::newRow("西葫芦") << "西葫芦" << "XHL";
    QTest::newRow("茭白") << "茭白" << "JB";
    // Initials may be vowels: 藕 gives O, as 耳 gives E in 木耳.
    QTest::newRow("莲藕") << "莲藕" << "LO";
    QTest::newRow("山药") << "山药" << "SY";
    QTest::newRow("红薯") << "红薯" << "HS";
    QTest::newRow("芋头") << "芋头" << "YT";
    QTest::newRow("扁豆") << "扁豆" << "BD";
    QTest::newRow("豇豆") << "豇豆" << "JD";
    QTest::newRow("蒜薹") << "蒜薹" << "ST";
    QTest::newRow("大葱") << "大葱" << "DC";
    QTest::newRow("生姜") << "生姜" << "SJ";
    QTest::newRow("香菜") << "香菜" << "XC";
    QTest::newRow("茼蒿") << "茼蒿" << "TH";
    QTest::newRow("木耳") << "木耳" << "ME";
    QTest::newRow("香菇") << "香菇" << "XG";
    QTest::newRow("金针菇") << "金针菇" << "JZG";
    QTest::newRow("杏鲍菇") << "杏鲍菇" << "XBG";
    QTest::newRow("荔枝") << "荔枝" << "LZ";
    QTest::newRow("龙眼") << "龙眼" << "LY";
    QTest::newRow("芒果") << "芒果" << "MG";
    QTest::newRow("橙子") << "橙子" << "CZ";
    QTest::newRow("柚子") << "柚子" << "YZ";
    QTest::newRow("柠檬") << "柠檬" << "NM";
    QTest::newRow("葡萄") << "葡萄" << "PT";
    QTest::newRow("哈密瓜") << "哈密瓜" << "HMG";
    QTest::newRow("樱桃") << "樱桃" << "YT";
    QTest::newRow("车厘子") << "车厘子" << "CLZ";
    QTest::newRow("草莓") << "草莓" << "CM";
    QTest::newRow("蓝莓") << "蓝莓" << "LM";
    QTest::newRow("猕猴桃") << "猕猴桃" << "MHT";
    QTest::newRow("火龙果") << "火龙果" << "HLG";
    QTest::newRow("榴莲") << "榴莲" << "LL";
    QTest::newRow("杨梅") << "杨梅" << "YM";
    QTest::newRow("枇杷") << "枇杷" << "PP";
    QTest::newRow("山楂") << "山楂" << "SZ";
    QTest::newRow("石榴") << "石榴" << "SL";
    QTest::newRow("柿子") << "柿子" << "SZ";
    QTest::newRow("板栗") << "板栗" << "BL";
    QTest::newRow("核桃") << "核桃" << "HT";
    QTest::newRow("花生") << "花生" << "HS";
    QTest::newRow("枸杞") << "枸杞" << "GQ";
    QTest::newRow("薄荷") << "薄荷" << "BH";
    QTest::newRow("血橙") << "血橙" << "XC";
    QTest::newRow("扇贝") << "扇贝" << "SB";
    QTest::newRow("鲫鱼") << "鲫鱼" << "JY";
    QTest::newRow("带鱼") << "带鱼" << "DY";
    QTest::newRow("基围虾") << "基围虾" << "JWX";
    QTest::newRow("五花肉") << "五花肉" << "WHR";
    QTest::newRow("排骨") << "排骨" << "PG";
    QTest::newRow("鸡翅") << "鸡翅" << "JC";
    QTest::newRow("腊肉") << "腊肉" << "LR";
    QTest::newRow("腌菜") << "腌菜" << "YC";
    QTest::newRow("咸鸭蛋") << "咸鸭蛋" << "XYD";
    QTest::newRow("糯米") << "糯米" << "NM";
    QTest::newRow("薏米") << "薏米" << "YM";
    QTest::newRow("绿豆") << "绿豆" << "LD";
    QTest::newRow("豆腐") << "豆腐" << "DF";
    QTest::newRow("鸡爪") << "鸡爪" << "JZ";
    QTest::newRow("牛腩") << "牛腩" << "NN";
    QTest::newRow("猪蹄") << "猪蹄" << "ZT";
}

void TstPinyinInitials::produceNames()
{
    QFETCH(QString, name);
    QFETCH(QString, initials);
    QCOMPARE(getPinyinInitials(name), initials);
}

// A character that reads one way in one produce word and another way in the
// next: the word decides, wherever it stands in the name.
void TstPinyinInitials::initialsByWord_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initials");
    // 芥 is J before 菜 or 末 but G before 蓝, and 荠 is J in 荠菜 but Q in 荸荠, so the neighbour decides
    // the letter.
    QTest::newRow("芥菜 jiècài") << "芥菜" << "JC";
    QTest::newRow("芥蓝 gàilán") << "芥蓝" << "GL";
    QTest::newRow("芥末 jièmò") << "芥末" << "JM";
    QTest::newRow("荠菜 jìcài") << "荠菜" << "JC";
    QTest::newRow("荸荠 bíqí") << "荸荠" << "BQ";
    QTest::newRow("藏红花 zànghónghuā") << "藏红花" << "ZHH";
    QTest::newRow("西藏 xīzàng") << "西藏" << "XZ";
    // 藏 ends 西藏 and starts 藏红花; both words read it Z, so the four characters give XZHH.
    QTest::newRow("西藏 before 红花") << "西藏红花" << "XZHH";
    // Outside those words 藏 takes the table's letter, so 冷藏牛奶 gives LCNN.
    QTest::newRow("冷藏 keeps the table's cáng") << "冷藏牛奶" << "LCNN";
    QTest::newRow("咖喱 gālí") << "咖喱" << "GL";
    QTest::newRow("咖啡 kāfēi") << "咖啡" << "KF";
    QTest::newRow("果脯 guǒfǔ") << "果脯" << "GF";
    // 脯 is P in 鸡脯 but F in 果脯 and 肉脯, even when 肉脯 follows other characters, as in 靖江猪肉脯.
    QTest::newRow("鸡脯 jīpú") << "鸡脯肉" << "JPR";
    QTest::newRow("肉脯 inside a name") << "靖江猪肉脯" << "JJZRF";
    QTest::newRow("豆豉 dòuchǐ") << "豆豉鲮鱼" << "DCLY";
    QTest::newRow("扒鸡 pájī") << "德州扒鸡" << "DZPJ";
    QTest::newRow("阿胶 ējiāo") << "阿胶" << "EJ";
    QTest::newRow("耙耙柑 pápágān") << "耙耙柑" << "PPG";
    QTest::newRow("with digits and letters") << "芥菜500g" << "JC500g";
    QTest::newRow("two words, blank dropped") << "荠菜 芥蓝" << "JCGL";
    // The blank splits 芥菜, so 芥 falls back to the table's G and the blank itself is dropped,
    // giving GC.
    QTest::newRow("word broken by a blank is no word") << "芥 菜" << "GC";
}

void TstPinyinInitials::initialsByWord()
{
    QFETCH(QString, name);
    QFETCH(QString, initials);
    QCOMPARE(getPinyinInitials(name), initials);
}

// QTEST_GUILESS_MAIN builds a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(TstPinyinInitials)
#include "tst_pinyininitials.moc"

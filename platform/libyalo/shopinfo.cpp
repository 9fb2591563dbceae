#include "shopinfo.h"

#include "gallery.h"

#include <mutex>
#include <sqlite3.h>

namespace {

std::mutex g_mutex;

constexpr int busyWaitMs = 2000;

// A connection of its own for each call: the gallery closes and replaces the
// database file when it is restored.
sqlite3 *openDatabase()
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(Gallery::databaseFile(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, busyWaitMs);
    if (sqlite3_exec(db, "create table if not exists shop (id integer primary key check (id = 1), "
                         "name text not null, contact text not null, mobile text not null)",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

std::string columnText(sqlite3_stmt *statement, int column)
{
    const unsigned char *text = sqlite3_column_text(statement, column);
    return text ? std::string(reinterpret_cast<const char *>(text), size_t(sqlite3_column_bytes(statement, column)))
                : std::string();
}

} // namespace

ShopInfo ShopInfo::get()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    ShopInfo info;
    sqlite3 *db = openDatabase();
    if (!db)
        return info;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "select name, contact, mobile from shop where id = 1", -1, &statement, nullptr)
            == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW) {
        info.name = columnText(statement, 0);
        info.contact = columnText(statement, 1);
        info.mobile = columnText(statement, 2);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return info;
}

bool ShopInfo::set(const ShopInfo &info)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    sqlite3 *db = openDatabase();
    if (!db)
        return false;
    sqlite3_stmt *statement = nullptr;
    bool done = sqlite3_prepare_v2(db, "insert or replace into shop (id, name, contact, mobile) values (1, ?, ?, ?)",
                                   -1, &statement, nullptr) == SQLITE_OK;
    if (done) {
        sqlite3_bind_text(statement, 1, info.name.c_str(), int(info.name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, info.contact.c_str(), int(info.contact.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 3, info.mobile.c_str(), int(info.mobile.size()), SQLITE_TRANSIENT);
        done = sqlite3_step(statement) == SQLITE_DONE;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return done;
}

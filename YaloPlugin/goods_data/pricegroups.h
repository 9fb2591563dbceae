#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "pricegroup.h"

// Statements of the price groups: the rows of `priceGroup` and the
// membership column `pr.groupId`. Every text is a bound value, prices are
// stored as the doubles typed (cents kept). A write returns whether it was
// stored; several changes that belong together run in one transaction.

// The groups that `where` selects (all of them when it is empty), in table
// order; `binds` fill the condition's placeholders.
QList<PriceGroup> loadPriceGroups(const QString &where = QString(), const QVariantList &binds = {});
// Groups of that name; -1 when the store could not tell.
int priceGroupNameCount(const QString &name);
// The new group's id, or 0 when nothing was stored.
int insertPriceGroup(const PriceGroup &group);
// Deletes the group and clears its members' `groupId`, both or neither.
bool deletePriceGroup(int id);
// Deletes every group and clears every product's `groupId`.
bool clearPriceGroups();
// Puts the products into the group: one transaction for all codes.
bool addProductsToGroup(int id, const QStringList &codes);

// ---- writes of a group read earlier (a sync may have replaced the groups
// since, reusing ids): a group is the same group while its row of that id
// keeps the code it was read with ----
// The group's row as stored now when it is still the same group.
bool currentPriceGroup(const PriceGroup &opened, PriceGroup &now);
// Writes the named fields ("name", "price", "unit", "type", "label", "code")
// of `saved` into the group `opened`; false when it is no longer there.
bool updatePriceGroupFields(const PriceGroup &opened, const PriceGroup &saved, const QStringList &fields);
// Deletes the group and clears its members' `groupId`, both or neither, only
// while it is the same group.
bool deletePriceGroup(const PriceGroup &group);
// Puts the products that still exist and belong to no group into the group,
// while it is the same group (one transaction). Returns the codes not added;
// `groupGone` tells that none was because the group is no longer there.
QStringList addProductsToGroup(const PriceGroup &group, const QStringList &codes, bool &groupGone);
// Takes the products out of `group` (of any group when its id is 0), only
// while it is the same group; one transaction.
bool removeProductsFromGroup(const PriceGroup &group, const QStringList &codes);
// A group's fields as the editor compares them.
QString priceGroupFieldText(const PriceGroup &group, const QString &field);
// Takes the products out of their group: one transaction for all codes.
bool removeProductsFromGroups(const QStringList &codes);

// ---- the groups that travel with a device sync's products ----
// Writes every group to "priceGroup.csv" in the working folder and returns
// that name; empty when it could not be written.
QString exportPriceGroupsCsv();
// Reads such a file whole, columns found by name; false (groups untouched)
// when it is not UTF-8, cut, or lacks a column or a valid id, or when a
// group's price is not one a group may sell at, isSellingPrice: no number,
// or below zero (then `badPrice` is set true).
bool readPriceGroupsCsv(const QString &path, QList<PriceGroup> &groups, bool *badPrice = nullptr);
// Puts these groups in place of all groups, ids kept (the products that
// came with them name those ids): one transaction, all or nothing.
bool replacePriceGroups(const QList<PriceGroup> &groups);
// The statements of that replacement, to run in a transaction of the caller's.
QList<QPair<QString, QVariantList>> priceGroupReplaceStatements(const QList<PriceGroup> &groups);
// Makes each group's label template one of this device's: template ids are
// each device's own, so a template is found by its name (its own id first
// when the names agree). A group whose template this device does not have
// gets the default template. Returns the names of the templates not found.
QStringList useLocalLabelTemplates(QList<PriceGroup> &groups);

// Label templates of type 0 (single items): id and name, in table order.
QList<QPair<int, QString>> priceGroupLabelTemplates();

// A group's price as the editor shows it: every stored digit, no exponent.
QString priceGroupPriceText(double price);

// The product search of the price group screens: name, code or mnemonic
// holding the text ("%" and "_" as plain characters, LIKE … ESCAPE); a
// number also matches the price exactly. `binds` receives the values of the
// placeholders.
QString productSearchCondition(const QString &text, QList<QVariant> &binds);

/* Key counts and moves by key number, beside engine4.h.
 *
 * Each branch of a tag the engine built or rebuilt keeps the number of
 * entries under it. d4tagCount (engine4.h) therefore costs two descents of
 * the tree whatever the range, and a d4skip of many rows on a tag goes to
 * the entry by its number. A tag another program wrote carries no such
 * numbers: it is counted leaf by leaf, and skipped entry by entry, until a
 * reindex gives them. */
#ifndef KESTR_ENGINE4_COUNTS_H
#define KESTR_ENGINE4_COUNTS_H

#include "engine4.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The rows the query gives, counted from the index pages without reading a
 * record, where a tag's range holds exactly those rows: each .AND. term of
 * the query is a term of the tag's filter, or a bound (=, ==, >=, <= with a
 * literal) on the key, its leading C field or date (DTOS(), or the date
 * field against STOD('yyyymmdd')), or on the part after a leading field the
 * query holds to one value. Where the walked tag's range is such a range,
 * the query's long skips (relate4skip) also go by key number, at the cost
 * of a seek (relate4numbered); another tag's range counts the rows all the
 * same. A sort that no walked tag gives counts the rows its first move
 * collected. -1 otherwise (the rows are then learned by walking them). */
long relate4count(RELATE4 r4);

/* The rows the query gives, exactly: as relate4count where the index or a
 * collected sort knows them; otherwise counted by reading the records of the
 * smallest tag range that holds them, in record order, and testing each (the
 * query's position stays). Below 0 on error. */
long relate4countRows(RELATE4 r4);

/* 1 where the query's long skips go by key number (its walked range holds
 * exactly its rows), 0 where they walk the rows between; below 0 on error. */
int relate4numbered(RELATE4 r4);

#ifdef __cplusplus
}
#endif

#endif

// SPDX-License-Identifier: MIT
#include "cli/database/Schema.h"

#include <iterator>

namespace cli {
namespace {

// Each step as a release wrote it; a later release adds a step and never edits one, since
// databases made by the earlier one hold it already.
struct SchemaStep {
    // Steps count up from 1, as 0 stands for a database without a schema.
    int version;
    const char* sql;
};

// The stations' role may add records and read which schema is there; nothing more.
constexpr char kStepRecords[] = R"sql(
CREATE TABLE korvane_schema (
    version integer PRIMARY KEY,
    applied_at timestamptz NOT NULL DEFAULT now(),
    korvane_version text
);
CREATE TABLE korvane_records (
    record_id uuid PRIMARY KEY,
    time timestamptz NOT NULL,
    station text,
    work_order text,
    operator text,
    unit_serial bigint,
    outcome text NOT NULL,
    reason text,
    port text,
    device text,
    adapter text,
    board integer,
    blocks_confirmed integer,
    seconds double precision,
    image text,
    image_sha256 text,
    firmware_sha256 text,
    korvane_version text,
    line jsonb NOT NULL,
    stored_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX korvane_records_unit ON korvane_records (unit_serial, time)
    WHERE unit_serial IS NOT NULL;
CREATE INDEX korvane_records_order ON korvane_records (work_order, time)
    WHERE work_order IS NOT NULL;
CREATE INDEX korvane_records_station ON korvane_records (station, time);
CREATE INDEX korvane_records_time ON korvane_records (time);
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'korvane_station') THEN
        BEGIN
            CREATE ROLE korvane_station NOLOGIN;
        EXCEPTION WHEN duplicate_object OR unique_violation THEN
            NULL;  -- made meanwhile by the init of another database of the server
        END;
    END IF;
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO korvane_station', current_schema());
END
$$;
GRANT SELECT ON korvane_schema TO korvane_station;
GRANT INSERT ON korvane_records TO korvane_station;
-- ON CONFLICT (record_id) reads the key, and nothing else of the rows.
GRANT SELECT (record_id) ON korvane_records TO korvane_station;
)sql";

// Unit serials shared by every station: a pool hands out blocks (leases) in one transaction
// each, the pool's row locked meanwhile, so no number is ever given twice; a lease's unused end
// comes back to the pool and goes out again first. The stations reach the tables only through
// the two functions.
constexpr char kStepSerialPools[] = R"sql(
CREATE TABLE korvane_serial_pools (
    name text PRIMARY KEY,
    first_serial bigint NOT NULL,
    last_serial bigint NOT NULL,
    format text NOT NULL,
    next_serial bigint NOT NULL,
    created_at timestamptz NOT NULL DEFAULT now(),
    CHECK (first_serial >= 0 AND first_serial <= last_serial),
    CHECK (next_serial BETWEEN first_serial AND last_serial + 1)
);
CREATE TABLE korvane_serial_leases (
    lease_id bigserial PRIMARY KEY,
    pool text NOT NULL REFERENCES korvane_serial_pools (name),
    first_serial bigint NOT NULL,
    last_serial bigint NOT NULL,
    station text NOT NULL,
    leased_at timestamptz NOT NULL DEFAULT now(),
    returned_from bigint,
    returned_at timestamptz,
    CHECK (first_serial <= last_serial)
);
CREATE INDEX korvane_serial_leases_pool ON korvane_serial_leases (pool, first_serial);
CREATE TABLE korvane_serial_returned (
    pool text NOT NULL REFERENCES korvane_serial_pools (name),
    first_serial bigint NOT NULL,
    last_serial bigint NOT NULL,
    PRIMARY KEY (pool, first_serial),
    CHECK (first_serial <= last_serial)
);

CREATE FUNCTION korvane_lease_serials(p_pool text, p_count bigint, p_station text)
RETURNS TABLE (lease_id bigint, first_serial bigint, last_serial bigint, format text)
LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT AS $$
DECLARE
    v_pool korvane_serial_pools%ROWTYPE;
    v_back korvane_serial_returned%ROWTYPE;
    v_first bigint;
    v_last bigint;
BEGIN
    IF p_count IS NULL OR p_count < 1 THEN
        RAISE EXCEPTION 'a lease takes at least one number';
    END IF;
    SELECT * INTO v_pool FROM korvane_serial_pools p WHERE p.name = p_pool FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'there is no unit serial pool named %', p_pool;
    END IF;
    SELECT * INTO v_back FROM korvane_serial_returned r WHERE r.pool = p_pool
        ORDER BY r.first_serial LIMIT 1;
    IF FOUND THEN
        v_first := v_back.first_serial;
        v_last := least(v_back.last_serial, v_first + p_count - 1);
        DELETE FROM korvane_serial_returned r
            WHERE r.pool = p_pool AND r.first_serial = v_back.first_serial;
        IF v_last < v_back.last_serial THEN
            INSERT INTO korvane_serial_returned VALUES (p_pool, v_last + 1, v_back.last_serial);
        END IF;
    ELSIF v_pool.next_serial <= v_pool.last_serial THEN
        v_first := v_pool.next_serial;
        v_last := least(v_pool.last_serial, v_first + p_count - 1);
        UPDATE korvane_serial_pools p SET next_serial = v_last + 1 WHERE p.name = p_pool;
    ELSE
        RETURN;  -- used up: no row
    END IF;
    RETURN QUERY INSERT INTO korvane_serial_leases AS l (pool, first_serial, last_serial, station)
        VALUES (p_pool, v_first, v_last, p_station)
        RETURNING l.lease_id, l.first_serial, l.last_serial, v_pool.format;
END
$$;

-- Gives back the numbers p_from to the lease's end (none of them written into a board); a
-- lease gives back once. The count given back.
CREATE FUNCTION korvane_return_serials(p_lease bigint, p_from bigint)
RETURNS bigint
LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT AS $$
DECLARE
    v_lease korvane_serial_leases%ROWTYPE;
BEGIN
    SELECT * INTO v_lease FROM korvane_serial_leases l WHERE l.lease_id = p_lease;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'there is no unit serial lease %', p_lease;
    END IF;
    PERFORM 1 FROM korvane_serial_pools p WHERE p.name = v_lease.pool FOR UPDATE;
    SELECT * INTO v_lease FROM korvane_serial_leases l WHERE l.lease_id = p_lease FOR UPDATE;
    IF v_lease.returned_at IS NOT NULL THEN
        RETURN 0;
    END IF;
    IF p_from < v_lease.first_serial THEN
        RAISE EXCEPTION 'lease % begins at %, not before', p_lease, v_lease.first_serial;
    END IF;
    UPDATE korvane_serial_leases l SET returned_from = p_from, returned_at = now()
        WHERE l.lease_id = p_lease;
    IF p_from > v_lease.last_serial THEN
        RETURN 0;
    END IF;
    INSERT INTO korvane_serial_returned VALUES (v_lease.pool, p_from, v_lease.last_serial);
    RETURN v_lease.last_serial - p_from + 1;
END
$$;
REVOKE ALL ON FUNCTION korvane_lease_serials(text, bigint, text) FROM PUBLIC;
REVOKE ALL ON FUNCTION korvane_return_serials(bigint, bigint) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION korvane_lease_serials(text, bigint, text) TO korvane_station;
GRANT EXECUTE ON FUNCTION korvane_return_serials(bigint, bigint) TO korvane_station;
)sql";

// Kept in rising order of version: ApplySteps runs them as they stand here, and
// CurrentSchemaVersion takes the last entry for the newest. The second step grants rights to the
// role korvane_station, which the first sees to, so it cannot come before it.
constexpr SchemaStep kSteps[] = {
    {1, kStepRecords},
    {2, kStepSerialPools},
};

// One init at a time on a database: a second waits, then finds the work done.
constexpr char kLockInit[] = "SELECT pg_advisory_xact_lock(4711000033)";

// Ends the transaction and reports why. It returns false in every case, so that a caller can
// return its result directly. PostgreSQL refuses further statements after one has failed until the
// transaction is ended, so the rollback also makes the connection usable again.
bool Rollback(Connection& connection, const std::string& why, std::string* error) {
    // The error of the ROLLBACK itself is dropped, so that the caller sees the first cause.
    std::string ignored;
    connection.Run("ROLLBACK", &ignored);
    *error = why;
    return false;
}

// Runs the steps newer than `from` inside the transaction InitSchema has opened, and stops at the
// first failure without rolling back, which is the caller's part. With `from` at 1, step 1 is
// passed over and step 2 runs; with 0, both run.
bool ApplySteps(Connection& connection, const std::string& korvaneVersion, int from,
                std::string* error) {
    for (const SchemaStep& step : kSteps) {
        if (step.version <= from)
            continue;
        // The step and the row that records it belong together: the row follows at once, so
        // max(version) matches what has been run. Step 1 also needs this order because it creates
        // korvane_schema itself.
        std::string why;
        if (!connection.Run(step.sql, &why) ||
            !connection.Run("INSERT INTO korvane_schema (version, korvane_version) VALUES ($1, $2)",
                            {std::to_string(step.version), korvaneVersion}, nullptr, &why)) {
            *error = "schema version " + std::to_string(step.version) + ": " + why;
            // Earlier steps may have run by now. They vanish with the caller's rollback, as
            // PostgreSQL also undoes CREATE TABLE and CREATE FUNCTION in a transaction.
            return false;
        }
    }
    return true;
}

}  // namespace

// The version this program brings a database to, read from kSteps so that a new step raises it
// without a second place to edit. kSteps must not be empty.
int CurrentSchemaVersion() {
    return std::prev(std::end(kSteps))->version;
}

// Reads the newest applied version and changes nothing. A database without the table is not an
// error but version 0; false is left for a query that failed.
bool ReadSchemaVersion(Connection& connection, int* version, std::string* error) {
    SqlResult result;
    // to_regclass gives NULL for an unknown table, where selecting from it would be an error and
    // would spoil the transaction InitSchema has open.
    if (!connection.Run("SELECT to_regclass('korvane_schema') IS NOT NULL", {}, &result, error))
        return false;
    // A PostgreSQL boolean in text form is t or f.
    if (result.rows.empty() || result.rows[0][0] != SqlValue("t")) {
        *version = 0;
        return true;
    }
    // max over an empty table is NULL, which coalesce turns into 0, so there is one row with a
    // number for stoi to read.
    if (!connection.Run("SELECT coalesce(max(version), 0) FROM korvane_schema", {}, &result, error))
        return false;
    *version = std::stoi(*result.rows.at(0).at(0));
    return true;
}

// Brings the database to CurrentSchemaVersion in one transaction, so that a step that fails leaves
// it at the version it had. `change` is meant to be read after a true result: a database at
// version 1 gives before 1 and after 2, and equal values mean there was nothing to do.
bool InitSchema(Connection& connection, const std::string& korvaneVersion, SchemaChange* change,
                std::string* error) {
    std::string why;
    if (!connection.Run("BEGIN", error))
        return false;
    // The lock comes before the version is read. The other way round, two inits could both see
    // version 0, and the second would then fail on tables the first had made. The lock is bound to
    // the transaction and goes with its COMMIT or ROLLBACK.
    if (!connection.Run(kLockInit, {}, nullptr, &why) ||
        !ReadSchemaVersion(connection, &change->before, &why))
        return Rollback(connection, why, error);
    // A database made by a newer program is left alone, since this one does not know what the
    // later steps changed.
    if (change->before > CurrentSchemaVersion())
        return Rollback(connection,
                        "the database holds schema version " + std::to_string(change->before) +
                            ", newer than this korvane-cli knows (" +
                            std::to_string(CurrentSchemaVersion()) + "); nothing was changed",
                        error);
    change->after = CurrentSchemaVersion();
    if (change->before == change->after) {
        connection.Run("ROLLBACK", &why);  // nothing was written: nothing to keep
        return true;
    }
    if (!ApplySteps(connection, korvaneVersion, change->before, &why))
        return Rollback(connection, why + "; nothing was changed", error);
    // The new tables and version rows become visible to other connections here, all at once, and
    // an init waiting for the lock can go on.
    if (!connection.Run("COMMIT", &why))
        return Rollback(connection, why, error);
    return true;
}

}  // namespace cli

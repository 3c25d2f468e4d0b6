/* Peer benchmark: writes the benchmark rows into a dBase III table with
 * shapelib's DBF writer, so that run.sh can set our engine's figures beside
 * an established C implementation.
 *
 *   velmora_bench_dbf_shapelib <output.dbf> [rows] [attr|raw]
 *
 * "attr" (default) writes every field with the DBFWrite*Attribute calls,
 * "raw" formats the whole record itself and hands it to DBFWriteTuple
 * (the raw-tuple call of this shapelib version). The row
 * layout and values follow the engine benchmark: ID N(10,0), NAME C(30),
 * AMOUNT N(12,2), BORN D, ACTIVE L. Prints one line with rows/s and the peak
 * resident set size.
 */
#include <shapefil.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>

static double Now(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

/* The values of row i (from 0), as the engine benchmark writes them. */
static void RowValues(long i, char* name, size_t nameSize, double* amount, char* born, int* active) {
    snprintf(name, nameSize, "Customer %ld", i);
    *amount = (double)(i % 100000) / 4.0;
    snprintf(born, 9, "%04ld%02ld%02ld", 1950 + i % 60, 1 + i % 12, 1 + i % 28);
    *active = (i % 3) != 0;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s <output.dbf> [rows] [attr|raw]\n", argv[0]);
        return 2;
    }
    const char* path = argv[1];
    long rows = argc > 2 ? atol(argv[2]) : 1000000;
    int raw = argc > 3 && strcmp(argv[3], "raw") == 0;

    DBFHandle dbf = DBFCreate(path);
    if (!dbf) {
        fprintf(stderr, "cannot create %s\n", path);
        return 1;
    }
    int fId = DBFAddField(dbf, "ID", FTInteger, 10, 0);
    int fName = DBFAddField(dbf, "NAME", FTString, 30, 0);
    int fAmount = DBFAddField(dbf, "AMOUNT", FTDouble, 12, 2);
    int fBorn = DBFAddNativeFieldType(dbf, "BORN", 'D', 8, 0);
    int fActive = DBFAddNativeFieldType(dbf, "ACTIVE", 'L', 1, 0);
    if (fId < 0 || fName < 0 || fAmount < 0 || fBorn < 0 || fActive < 0) {
        fprintf(stderr, "cannot add fields to %s\n", path);
        return 1;
    }

    char name[31], born[9];
    double amount;
    int active;
    /* Record image for the raw mode, deletion flag included (1 + 61 bytes;
     * room to spare keeps the formatter from ever cutting). */
    char record[512];
    double start = Now();
    for (long i = 0; i < rows; ++i) {
        RowValues(i, name, sizeof name, &amount, born, &active);
        int ok = 1;
        if (raw) {
            snprintf(record, sizeof record, " %10ld%-30.30s%12.2f%.8s%c", i, name, amount, born,
                     active ? 'T' : 'F');
            ok = DBFWriteTuple(dbf, (int)i, record);
        } else {
            ok = DBFWriteIntegerAttribute(dbf, (int)i, fId, (int)i) &&
                 DBFWriteStringAttribute(dbf, (int)i, fName, name) &&
                 DBFWriteDoubleAttribute(dbf, (int)i, fAmount, amount) &&
                 DBFWriteAttributeDirectly(dbf, (int)i, fBorn, born) && /* no date call in 1.5 */
                 DBFWriteLogicalAttribute(dbf, (int)i, fActive, active ? 'T' : 'F');
        }
        if (!ok) {
            fprintf(stderr, "write failed at row %ld\n", i + 1);
            DBFClose(dbf);
            return 1;
        }
    }
    DBFClose(dbf);
    double seconds = Now() - start;

    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    printf("shapelib-%s rows=%ld seconds=%.3f rows_per_s=%.0f peak_rss_kb=%ld\n", raw ? "raw" : "attr", rows,
           seconds, seconds > 0 ? (double)rows / seconds : 0.0, usage.ru_maxrss);
    return 0;
}

/*
 * rvclient.h - product client library (stand-in): the master server's name.
 *
 * The name is whatever the host or test set with rvclient_set_master_server();
 * until then (or after setting NULL) db_getservernameEx fails.
 */
#ifndef RVCLIENT_H
#define RVCLIENT_H

#ifdef __cplusplus
extern "C" {
#endif

/* Status of db_getservernameEx when no master server is configured. */
#define RVCLIENT_E_NO_MASTER 4301
/* buf NULL or size not positive. */
#define RVCLIENT_E_ARGUMENT 4302

/*
 * Writes the master server's name into buf (at most size - 1 characters,
 * always terminated). 0 on success, non-zero on failure (buf untouched).
 */
int db_getservernameEx(char* buf, int size);

/* Sets the name db_getservernameEx answers (copied; NULL: none configured). */
void rvclient_set_master_server(const char* name);

/* Number of db_getservernameEx calls so far (tests). */
int rvclient_servername_calls(void);

#ifdef __cplusplus
}
#endif

#endif /* RVCLIENT_H */

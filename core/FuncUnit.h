#pragma once

// The record-file layer: every routine that reads, writes, seeks, deletes or numbers the
// records of a data file. Each operation takes the data folder's lock, opens its file,
// works and closes it before it returns; no file stays open between two calls.

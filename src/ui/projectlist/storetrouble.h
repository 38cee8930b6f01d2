#pragma once

class QWidget;
class Store;
struct Settings;

// Tells the user what the store could not read or keep and has not told yet,
// one message box (caption "Zorvane") each: a project table that could not be
// read, a failed save of the table (once for a run of failures), both from
// store.trouble, and settings that could not be stored (once a run, from
// settings). Called wherever a load or a save has just happened: the start,
// after the item list or the entry dialog, after a delete, and at exit.
void tellStoreTrouble(QWidget *owner, Store &store, Settings &settings);

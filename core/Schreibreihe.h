#pragma once
#include <QString>

#include <chrono>
#include <cstdint>

namespace velkaro {

// The writers of one database file take their turns in the order they came, across
// processes and workstations, so that a workstation far from the file server is not
// passed over by nearer ones and a run in batches lets the waiting writers in between
// its batches. Each writer draws a number from the companion file "<file>.reihe.lck"
// and waits until the writer before it has let go of its place; both are
// open-file-description locks, which meet wherever the engine's own locks do. A
// writer that writes again straight after its commit keeps its turn for a few
// milliseconds, so that it does not hand over (and the next writer read its stale
// pages anew) at every commit; the engine's lock still goes at every commit, so
// readers and writers outside the queue never wait for a kept turn.
class Schreibreihe {
public:
  explicit Schreibreihe(QString datenbankpfad);
  ~Schreibreihe();
  Schreibreihe(const Schreibreihe&) = delete;
  Schreibreihe& operator=(const Schreibreihe&) = delete;

  // Waits for this writer's turn, woken by the lock of the writer before the moment it
  // lets go. Throws DatenbankFehler (Art::Belegt) when the turn has not come within
  // the standstill time of the call; gives the time by which the write must also have
  // the engine's own lock, or time_point::max() when the queue is passed by (a queue
  // file this user may not write: the engine's own locks still keep the writers
  // apart).
  std::chrono::steady_clock::time_point einreihen();
  // Ends the write. A turn younger than its quantum is kept for a short grace, so that
  // a writer coming straight back (a run of writes) goes on without handing over; the
  // process's watch thread gives a kept turn up when the writer does not come back.
  void verlassen();

  // Places in the queue: more writers than this waiting at once would share places.
  static constexpr int Plaetze = 256;
  // How long a write may wait for its turn and the engine's lock before it is refused.
  static std::chrono::milliseconds stillstand();
  // Tests shorten it; zero restores the default.
  static void stillstand_vorgeben(std::chrono::milliseconds zeit);
  // How long a turn may cover the writes of its writer in a row, and how soon the next
  // must follow: tests lengthen them; zero restores the default (the turn's time shared
  // out of a budget among those waiting).
  static void zug_vorgeben(std::chrono::milliseconds zug, std::chrono::milliseconds nachfrist);
  // Benchmarks measure the same writes without the queue beside it.
  static void ausschalten(bool aus);

private:
  bool oeffnen();
  // Lets go of the place at once, a kept one too.
  void aufgeben();
  QString pfad_;
  int fd_ = -1;
  bool geoeffnet_ = false;
  int64_t nummer_ = -1; // the number drawn while in the queue, else -1
  bool dran_ = false;   // the turn has come and a write is under way in it
  bool behalten_ = false; // kept after a write: the watch thread may have given it up
  std::chrono::steady_clock::time_point zug_ende_; // the end of the turn's quantum
};

} // namespace velkaro

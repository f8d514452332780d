#pragma once

class QShowEvent;

// A screen loads (opens its datasets, fills its lists, sets its mode) on its first show only. The
// shows that follow, the window restored after a minimise or a screen shown again after it was
// hidden, find the user's pending work where it was left.
class PrimeiraExibicao {
  public:
    // True once: for the first show that the program asked for; the window system's own shows
    // and every later show give false.
    bool primeira(const QShowEvent* event);
    bool feita() const { return feita_; }

  private:
    bool feita_ = false;
};

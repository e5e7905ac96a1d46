// The spawner's bookkeeping: the spawner z coordinate beyond which the next car is created.
#pragma once

namespace ot {

class SpawnableObject {
  public:
    SpawnableObject();

    float NextSpawnDistance() const { return nextSpawnDistance_; }
    void NextSpawnDistance(float value) { nextSpawnDistance_ = value; }

  private:
    float nextSpawnDistance_;  // world z, 0 for a new instance
};

}  // namespace ot

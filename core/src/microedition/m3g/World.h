#pragma once
// The root of a scene: a group that also names the camera to draw it
// through and the background to clear with.

#include "microedition/m3g/Group.h"

namespace m3g {

class Background;
class Camera;

class World : public Group {
public:
    World();
    ~World() override;

    // Both counted; null clears.
    void SetBackground(Background* background);
    Background* GetBackground() const { return m_Background; }
    // Drawn only when the camera lies in this world's tree.
    void SetActiveCamera(Camera* camera);
    Camera* GetActiveCamera() const { return m_ActiveCamera; }

    Object3D* NewInstance() const override { return new World(); }
    int GetM3GUniqueClassID() const override { return kClassWorld; }

private:
    Background* m_Background;
    Camera* m_ActiveCamera;
};

}  // namespace m3g

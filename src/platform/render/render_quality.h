// What a graphics quality level (Screen's 0 "Low" .. 5 "High") does to the picture:
// how far the rider sees, where the simpler far forms take over, and on a GPU the resolution
// the 3D scene is drawn at.
//
// Design decisions:
// - The view distance scales the scene's fog (its start and end, or its density): what the
//   fog hides wholly is not drawn, so a shorter view draws less and never shows a seam.
// - The far forms' distances (MeshRenderer::lodDistance, detailDistance) scale together.
// - On a GPU the scene is drawn at a fraction of the canvas area and scaled up smoothly,
//   while the canvas (the HUD, menus, text) keeps the window's own pixels and stays sharp.
//   On the software rasteriser the scene always keeps the window's pixels: scaling it up
//   samples every window pixel through the driver's general texture path and waits for the
//   scene to be finished first, which costs more than the pixels it saves (1280 x 720 on two
//   cores: the scene at 0.75 of it took 7.3 against 4.8 ms a frame in the same run, at 1920
//   x 1080 the scene at 1280 x 720 14 against 8 ms).
// - Level 0, the saved default, is the one most players ride with: the full picture with a
//   view a little shorter. Every setting changes at once, mid-ride too; none costs a hitch
//   (the scene's buffer is made again at the next frame).
#pragma once

namespace ot {

struct RenderQuality {
    float sceneScale = 1.0f;    // scene pixels per canvas-area pixel, each way (0.25 .. 1)
    float viewDistance = 1.0f;  // multiplies the fog's distances
    float farForms = 1.0f;      // multiplies the distances of far forms and small details
};

// The settings of a quality level (clamped to 0 .. 5); with a software rasteriser the scene
// keeps its full size.
RenderQuality renderQualityFor(int level, bool softwareRasteriser);

}  // namespace ot

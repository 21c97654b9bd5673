// Any TOstrel form with the framework's protected fields opened, so a suite
// can set up and read back the camera, the spin and the context.
#pragma once

#include "Ostrel.h"

template <class Base>
class TOpenFields : public Base {
 public:
  using Base::Base;

  using Base::FCameraPhi;
  using Base::FCameraR;
  using Base::FCameraTheta;
  using Base::FCameraX;
  using Base::FCameraY;
  using Base::FDragPhi;
  using Base::FDragTheta;
  using Base::FDragX;
  using Base::FDragY;
  using Base::FGLContext;
  using Base::FLastMouseX;
  using Base::FLastMouseY;
  using Base::FMaximized;
  using Base::FMouseStartX;
  using Base::FMouseStartY;
  using Base::FRotationTimer;
  using Base::FSpeedPhi;
  using Base::FSpeedTheta;
};

#pragma once

class Camera;
class ReflectionProbe;
class RenderTexture;

// The probe render texture: the device's default (HDR) format, resolution limited
// to 16..2048 with a warning naming the probe.
RenderTexture* CreateReflectionProbeTexture(const ReflectionProbe& probe, bool useMipMaps);
// The hidden "Reflection Probes Camera" (created on first use, never renders alone).
Camera* GetReflectionProbeCamera();

Shader "Test/Fixture" {
Properties {
  [HDR] [Gamma] [Foo] _Color ("Main Color", Color) = (1, 0, 0)
  _MainTex ("Base (RGB)", 2D) = "white" {}
  _Cutoff ("Alpha cutoff", Range(0,1)) = 0.5
}
SubShader {
  Tags { "Queue"="Geometry+1" "RenderType"="Opaque" }
  LOD 200
  Pass {
    Name "base"
    Tags { "LightMode"="ForwardBase" }
    ZTest Off
    Blend SrcAlpha OneMinusSrcAlpha
    ColorMask RGB
    Stencil { Ref 2 Comp Always Pass Replace }
    Program "vp" { SubProgram "gles " { Keywords { "FOG_EXP2" } "void main(){}" } }
    Program "fp" { SubProgram "gles " { "void main(){}" } }
  }
  Pass {
    Tags { "LightMode"="ShadowCaster" }
    Offset 1, 1
    Program "vp" { SubProgram "gles " { "v" } }
    Program "fp" { SubProgram "gles " { "f" } }
  }
}
Fallback "Diffuse"
}

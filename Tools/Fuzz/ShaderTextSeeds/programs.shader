// Program blocks, texture stages and the directives.
Shader "Seeds/Programs" {
Properties {
  _MainTex ("Tex", 2D) = "white" { TexGen SphereMap Matrix [_M] LightmapMode }
  _Range ("R", Range(-1, 1)) = 0.25
  _V ("V", Float) = (1, 2, 3, 4)
}
Category {
  Fog { Mode Exp2 Color (1, 1, 1, 1) Density 0.5 Range 1, 10 }
  Material { Ambient (1, 1, 1) Diffuse [_Color] Shininess 0.5 }
  SubShader {
    BindChannels { Bind "vertex", Vertex Bind "texcoord", TexCoord0 }
    GrabPass { "_Grabbed" Name "grab" Tags { "A"="B" } }
    Pass {
#LINE 20
      Lighting On SeparateSpecular Off ColorMaterial AmbientAndDiffuse AlphaTest Greater 0.5
      BlendOp RevSub, Max AlphaToMask On ZWrite [_ZWrite] GpuProgramID 7
      Stencil { ReadMask 3 WriteMask [_W] CompFront Less PassBack IncrWrap ZFailFront DecrSat }
      Program "vp" {
        SubProgram "gles hw_tier02 " {
          Bind "vertex" Vertex
          Float 0 [_F] Vector 16 [_V] 3 Matrix 32 [_M] 3 2 VectorInt 80 [_I] 2 4
          ConstBuffer "PerDraw" 64 BindCB "PerDraw" 1 SetBuffer 2 [_Buf] GpuProgramIndex 0
          Keywords { "SPOT" "FOG_EXP2" }
          SetTexture 0 [_MainTex] 2D 1
          SetTexture [_Other] Cube
          "void main() {}"
        }
      }
      Program "fp" { SubProgram "gles " { "f" } }
      SetTexture [_MainTex] { ConstantColor (1, 0, 0, 1) Combine texture * primary Double, texture alpha Matrix [roved_LightmapMatrix] }
      SetTexture [_MainTex] { Combine one - texture lerp (previous) constant Quad }
    }
    UsePass "Other/Shader/PASS"
  }
}
#warning just a seed
CustomEditor "Editor"
Dependency "Base" = "Other/Shader"
Fallback "Other", 1
}

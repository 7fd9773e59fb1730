// Put before each Marot2D program: the names that differ between GLSL ES 1.00
// and 3.00, for the stage being compiled.

#if __VERSION__ >= 300
#define M2D_TEXTURE texture
#else
#define M2D_TEXTURE texture2D
#endif

#ifdef VERTEX
#if __VERSION__ >= 300
#define M2D_ATTRIBUTE in
#define M2D_VARYING out
#else
#define M2D_ATTRIBUTE attribute
#define M2D_VARYING varying
#endif
#endif

#ifdef FRAGMENT
precision mediump float;
#if __VERSION__ >= 300
#define M2D_VARYING in
out lowp vec4 m2dColor;
#define M2D_OUTPUT m2dColor
#else
#define M2D_VARYING varying
#define M2D_OUTPUT gl_FragColor
#endif
#endif

#pragma once
// The meshes of the primitive shapes, generated about the origin and sized by width (X), height
// (Y) and depth (Z), with unit normals and texture coordinates. Every triangle faces outwards.
//
// - Cube: each face a grid of its two subdivisions, (a + 1) x (b + 1) vertices and 2ab
//   triangles; each face shows the whole texture, (0, 0) at the corner that is top left when
//   the face is seen from outside.
// - Sphere: Height + 1 rings of Axes + 1 vertices from the top pole (Y = -height / 2) down (the
//   seam repeats), Axes x (2 Height - 2) triangles (one per segment at the poles).
// - Cone: the apex at the top (Y = -height / 2), the base at the bottom. The side has Height + 1
//   rings of Axes + 1 vertices (the first at the apex), Axes x (2 Height - 1) triangles; the cap a
//   centre and Cap rings of Axes + 1 vertices, Axes x (2 Cap - 1) triangles. With JoinPeakNormals
//   the apex vertices point straight up; otherwise each takes its segment's side normal.
// Subdivisions below 1 count as 1 (axes below 3 as 3).
#include "MeshData.h"

void BuildCubeMesh(TMeshData &Data, double Width, double Height, double Depth, int SubWidth, int SubHeight,
                   int SubDepth);
void BuildSphereMesh(TMeshData &Data, double Width, double Height, double Depth, int Axes, int HeightSubs);
void BuildConeMesh(TMeshData &Data, double Width, double Height, double Depth, int Axes, int Cap, int HeightSubs,
                   bool JoinPeakNormals);

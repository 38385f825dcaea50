#pragma once

// The small game of the save tests and the save fuzz target: Scene (a Node3D) with Hero below it (a
// Region2D with two points and one attribute of every value type) and a Hidden entity that is not shown.

inline const char* const SAVE_TEST_BUILD = R"(<?xml version="1.0"?>
<Root>
  <Entity name="Scene">
    <Component name="Node3D" position="1 2 3"/>
    <Entity name="Hero">
      <Component name="Region2D"/>
      <Array name="points" size="2" m0="1 2" m1="3 4"/>
      <Variable name="hp" type="integer" value="42"/>
      <Variable name="alive" type="boolean" value="true"/>
      <Variable name="speed" type="float" value="1.5"/>
      <Variable name="spot" type="vector2" value="1 2"/>
      <Variable name="home" type="vector3" value="1 2 3"/>
      <Variable name="tint" type="vector4" value="1 2 3 4"/>
      <Variable name="title" type="string" value="Start"/>
      <Variable name="friend" type="entity_id" value="Scene"/>
      <Variable name="icon" type="resource_id" value="a.eim"/>
    </Entity>
    <Entity name="Hidden" show="false"/>
  </Entity>
</Root>
)";

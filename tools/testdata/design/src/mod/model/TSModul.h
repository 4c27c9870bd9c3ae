/*
 * Defines TSModul as an empty class, without state or behaviour.
 */
#pragma once
class TSModul {};
